--@include page_opening.lua
completeNavigation("compose", true)
--@include back_and_home.lua
--@include messaging_helpers.lua
--@include person_name.lua
--@include radio.lua

-- A failure in red, a success in green. A notice with a cause (a function true
-- while it holds) goes when its cause goes: `recheck` looks after every key,
-- tap and change of the radios.
local noticeCause = nil
local function say(text, good, cause)
    trace("compose: status " .. text)
    noticeCause = cause
    if ComposeStatus then
        ComposeStatus:SetColor(good and Color(30, 140, 64) or Color(214, 64, 56))
        ComposeStatus:SetString(text)
    end
end
local function recheck()
    if noticeCause and not noticeCause() then
        noticeCause = nil
        trace("compose: status cleared")
        if ComposeStatus then ComposeStatus:SetString("") end
    end
end
-- True while the keys go to the To line. Typing goes where the keys' focus is:
-- the focus on the To line or on the text box moves the typing there.
local typingTo = false
local textBox = nil -- the text box (modules/textbox.lua), for the keys below
local toLine = nil -- a new text's To line, a text box of one line
local opened, why = pcall(require, "messaging_svc")
if not opened then
    say("Messages cannot be read here: " .. tostring(why))
else

    -- A message to the address the page was opened for, or to a number typed on
    -- its To line; a text message unless a mail account ("service") is named, and
    -- then with its subject. The text is typed with the keyboard (Backspace
    -- deletes) or made of the phrases' taps; Send hands it to the phone's
    -- composer, which sends it.
    local service = unhex(parameter("service"))
    if service == "" then service = "SMS" end
    local sms = service == "SMS"
    local to = unhex(parameter("to"))
    local name = unhex(parameter("name"))
    local subject = sms and "" or unhex(parameter("subject"))
    -- A text to a contact goes to its text-message address, else its mobile number.
    local contactId = parameter("contact")
    if sms and contactId ~= "" and pcall(require, "contacts_database_svc") then
        local found, contact = pcall(function() return ContactDatabase_Instance():GetContactByID(contactId) end)
        if found and contact then
            to = optional(contact:GetSMS())
            if to == "" then to = optional(contact:GetMobileTelephoneNumber()) end
            name = contactName(contact)
        else
            say("The contact is no longer in the phone")
        end
    end
    local LIMIT = 640
    -- The To line holds one number of at most this many characters; more is
    -- refused and said, and Send sends nothing while the number is too long, so
    -- no number is sent cut. A "+" begins a number: one after the start would
    -- begin a second, and is refused.
    local NUMBER_LIMIT = 32
    local function oneNumber(number)
        return #number <= NUMBER_LIMIT and not number:find("[^%d%+%*#%(%)%- ]") and
               not number:find("[%d%*#%+].*%+")
    end
    local overlong = false
    -- A second number was begun: what is typed after it is refused, and said,
    -- until Backspace or the line is left with the first.
    local second = false
    -- A new text starts on its To line, which takes a number; Return, Tab, the
    -- down arrow or a tap on the text box go on to the text.
    typingTo = sms and to == ""
    local editable = typingTo
    -- A number is named by the one rule of every page (person_name.lua): the
    -- contact's name, else the number itself, whatever name it came with (a
    -- network's "Pizza" is not on the list or the conversation either). A mail
    -- address keeps the name its sender gave.
    local function who()
        if sms then return personName(to, name) end
        return name ~= "" and name or to
    end
    -- A new text's To line is a text box of one line (modules/textbox.lua), with
    -- the number's name before it: the caret walks the number, typing and
    -- Backspace act where it stands.
    local toBox = nil
    local function namedAs(number)
        local person = number ~= "" and personName(number, "") or number
        return person ~= number and (person .. "  ") or ""
    end
    local function showTo()
        local shown
        if editable then
            shown = namedAs(to) .. to .. (typingTo and "|" or "")
            if toBox then toBox:Show(typingTo) end
        else
            -- An unknown number is its own name: shown once.
            local person = who()
            shown = (person ~= "" and person ~= to) and (person .. "  " .. to) or to
        end
        if ComposeTo then ComposeTo:SetString(shown) end
        return shown
    end
    -- Set below: the draft is kept a moment after the last change.
    local later = function() end
    -- The text box is the one place the text lives (modules/textbox.lua): what
    -- it shows is what is kept and sent. A text at its limit takes no more, and
    -- the page says so until the text is shorter again.
    local full, length = false, 0
    local box = ComposeText and require("textbox").Attach(ComposeText, {
        area = ComposeBox, multiline = true, limit = LIMIT, leaving = request.NavigateOutTo,
        changed = function(now)
            if #now < length then full = false end
            length = #now
            recheck()
            later()
        end,
        refused = function()
            full = true
            say("A text has at most " .. LIMIT .. " bytes (an accented letter takes 2, an emoji 4): this one is full",
                false, function() return full end)
        end,
    })
    textBox = box
    local function text() return box and box:Text() or "" end
    local function show()
        if box then box:Show(not typingTo) end
    end
    if ComposeToBox then ComposeToBox:SetVisible(editable) end
    if editable and ComposeTo then
        toBox = require("textbox").Attach(ComposeTo, {
            area = ComposeToBox, limit = NUMBER_LIMIT, leaving = request.NavigateOutTo, before = namedAs,
            changed = function(now)
                if now == to then return end
                to = now
                later()
            end,
        })
        toLine = toBox
    end
    if ComposeTitle then ComposeTitle:SetString(sms and "New text message" or subject) end
    if ComposeHint then
        ComposeHint:SetString(editable and "Type the number, then Return and the text" or
                              (sms and "Type with the keyboard, or tap a phrase" or
                               ("Reply from " .. service .. ": type with the keyboard, or tap a phrase")))
    end
    trace("compose: to " .. showTo())
    if not sms then trace("compose: " .. service .. " | " .. subject) end

    -- What a person wrote and did not send is kept as it is typed (a moment
    -- after the last change, and on leaving), by whom it is for: the contact the
    -- contacts service finds for the number, else the number's digits; a reply
    -- to an e-mail by its sender and subject. A new text keeps its To line apart
    -- ("Draft SMS new"), with its text only while the line names no one, so that
    -- it opens as it was left, and a text to a person is found however the
    -- person was reached. An empty draft is no value at all. A text sent keeps
    -- none.
    -- The drafts are the shell's settings, written off the UI thread by the
    -- messaging service's keeper: a store another program holds delays the
    -- write, never the page, and a value not yet written reads back as kept.
    local settings = DraftKeeper_Keep and DraftKeeper_Read
    local NEW = "Draft SMS new"
    local function personDraft(number)
        if pcall(require, "contacts_database_svc") then
            local found, contact = pcall(function() return ContactDatabase_Instance():GetContactByNumber(number) end)
            if found and contact then return "Draft SMS contact " .. contact.ID end
        end
        local digits = number:gsub("%D", "")
        return digits ~= "" and ("Draft SMS " .. digits) or nil
    end
    local DRAFT = nil -- a page for one person: the name its draft has
    if settings and not sms then
        DRAFT = "Draft " .. service .. " " .. to .. " " .. subject
    elseif settings and not editable then
        DRAFT = personDraft(to)
    end
    -- What this page wrote last by name: the same again is not written.
    local written = {}
    local function store(valueName, value)
        if not valueName or written[valueName] == value then return end
        DraftKeeper_Keep(valueName, value)
        written[valueName] = value
    end
    local function read(valueName)
        local value = DraftKeeper_Read(valueName)
        written[valueName] = value
        return value
    end
    -- A new text: the person whose draft the box holds, once found or kept.
    local heldAs = nil
    -- True when a person has a text kept other than this one (what was written
    -- to them before this page, from wherever they were reached).
    local function othersText(person, kept)
        if not person then return false end
        local theirs = read(person)
        return theirs ~= "" and theirs ~= kept
    end
    local sentNow = false
    local function keepDraft(clear)
        if not settings or (sentNow and not clear) then return end
        local kept = clear and "" or text()
        if not editable then
            store(DRAFT, kept)
            -- A new text's To line to the same person goes with the person's text.
            if kept == "" and DRAFT and sms then
                local number, rest = read(NEW):match("^([^\n]*)\n(.*)$")
                if number and rest == "" and personDraft(number) == DRAFT then store(NEW, "") end
            end
        else
            local person = personDraft(to)
            -- The text went with the To line to another person.
            if heldAs and heldAs ~= person then store(heldAs, "") end
            if kept == "" and heldAs ~= person then
                -- An empty box holds nobody's text yet: what was kept for the
                -- person the To line names now stays there for Return to find,
                -- however long the line was paused on before it.
                heldAs = nil
            elseif heldAs == person or not othersText(person, kept) then
                heldAs = person
                store(person, kept)
            else
                -- The person has another text kept: it is never written over.
                -- This one stays with the To line until one of them is sent.
                heldAs = nil
            end
            store(NEW, kept == "" and "" or (to .. "\n" .. (heldAs and "" or kept)))
        end
        trace("compose: draft " .. (kept == "" and ("none" .. (editable and (", to " .. to) or ""))
            or ("kept, to " .. to .. " | " .. kept)))
    end
    -- Kept a moment after the last change, and while typing goes on at the
    -- latest a while after the first change not kept yet.
    local KEEP_AFTER = 0.7 -- seconds after the last change
    local KEEP_WITHIN = 2 -- seconds after the first change not kept
    local keeper, longest = nil, nil
    local waiting = false -- a change not kept yet
    local function stopKeeping()
        waiting = false
        if keeper then keeper:Stop() longest:Stop() end
    end
    local function keepNow()
        if not waiting then return end
        stopKeeping()
        keepDraft()
    end
    later = function()
        if not settings or sentNow then return end
        if not keeper then
            keeper, longest = timer(KEEP_AFTER), timer(KEEP_WITHIN)
            keeper.OnElapsed:connect(keepNow)
            longest.OnElapsed:connect(keepNow)
        else
            keeper:Stop()
            keeper:Start()
            if not waiting then longest:Start() end
        end
        waiting = true
    end
    local function found(kept)
        trace("compose: draft found, to " .. to .. " | " .. kept)
        if box then box:SetText(kept) end
        -- Said while it is true: until the text is changed (the focus coming to the
        -- box as the page opens changes nothing).
        local left = box and box:Text()
        say("Not sent yet: your text is as you left it", true, function() return box ~= nil and box:Text() == left end)
    end
    -- A new text's To line done: what was written to that person, into an empty box.
    -- A box that holds a text already keeps it: the person's kept text stays as
    -- it is, and the page says so while the To line names them.
    local function findDraft()
        if not settings or not editable then return end
        local person = personDraft(to)
        if not person or person == heldAs then return end
        if text() ~= "" then
            if othersText(person, text()) then
                say("An earlier text to them is kept apart: it opens when you next write to them, once this one "
                    .. "is sent", true, function() return personDraft(to) == person and heldAs ~= person end)
            end
            return
        end
        local kept = read(person)
        if kept == "" then return end
        if heldAs then store(heldAs, "") end
        heldAs = person
        found(kept)
    end

    local toRight = nil -- ends the notice about a character the To line does not take
    local function toText()
        if toRight then toRight() toRight = nil end
        second = false
        recheck()
        if typingTo then
            typingTo = false
            trace("compose: the text follows, to " .. to)
            showTo()
            findDraft()
            show()
        end
    end
    local function add(more)
        toText()
        if box then box:Insert(more) end
    end
    show()
    local function backspace(line)
        -- One character back, whole UTF-8 sequences at a time.
        return (line:gsub("[%z\1-\127\194-\244][\128-\191]*$", ""))
    end
    -- A notice about a character the To line refused, until it takes one.
    local function refuse(why)
        local wrong = true
        say(why, false, function() return wrong end)
        toRight = function() wrong = false end
    end
    -- The To line as it would be with the character typed at its caret.
    local function typedAt(char)
        local at = toBox and toBox:Caret() or #to
        return to:sub(1, at) .. char .. to:sub(at + 1)
    end
    local function typeTo(pressed)
        local code = pressed.Code
        local char = pressed.Char
        if code == KeyCode_Return or code == KeyCode_Tab or code == KeyCode_Down then
            -- The keys go on to the text box as the focus goes there: Down by the
            -- focus's own way, Return and Tab by the To line's (below), so the
            -- text box does not take this key too. With nothing focused, here.
            if not Selection:GetFocus() then toText() end
            return
        elseif require("textbox").CaretKey(code) then
            -- The box takes its own through the focus (keys:Box below) while the
            -- To line has it; with nothing focused, here.
            if toBox and not Selection:GetFocus() then toBox:Key(pressed) end
            return
        elseif code == KeyCode_Backspace then
            if toBox then toBox:Key(pressed) else to = backspace(to) end
            overlong = false
            second = false
            showTo()
            later()
        elseif char ~= "" and (second or (char == "+" and typedAt(char):find("[%d%*#%+].*%+"))) then
            second = true
            say("The To line takes one number: a + begins it, and only there", false, function() return second end)
            return
        elseif char:find("^[%d%+%*#%(%)%- ]$") then
            if #to < NUMBER_LIMIT then
                if toBox then toBox:Insert(char) else to = to .. char end
                showTo()
                later()
            else
                overlong = true
                say("A number has at most " .. NUMBER_LIMIT .. " characters: this one is longer",
                    false, function() return overlong end)
                return
            end
        elseif char ~= "" then
            -- The notice holds until a character the line takes is typed.
            refuse("The To line takes a number: digits, + * # ( ) - and spaces")
            return
        end
        if toRight then toRight() toRight = nil end
        recheck()
    end
    local function key(pressed)
        if typingTo then return typeTo(pressed) end
        -- The caret's keys and Return are the box's while it has the keys' focus
        -- (or nothing has it); elsewhere they move the focus and tap.
        -- (The box takes its own through the focus: keys:Box below.)
        local focused = Selection:GetFocus()
        if require("textbox").CaretKey(pressed.Code) and focused then return end
        if box then box:Key(pressed) end
    end
    Keyboard.onKeyDown:connect(key)
    request.NavigateOutTo:connect(function() Keyboard.onKeyDown:disconnect(key) end)
    if ComposeBox then
        ComposeBox.onRelease:connect(function()
            local tapped = box and not typingTo and not box:Dragged() and not require("focus").keyTap
            toText()
            ComposeBox:Focus()
            if tapped then box:TapAt(Mouse.x, Mouse.y) end
        end)
    end
    if ComposeToBox and editable then
        -- A tap on the To line moves the focus there, and the typing with it; a
        -- finger's tap puts the caret where it was.
        ComposeToBox.onRelease:connect(function()
            local tapped = toBox and not toBox:Dragged() and not require("focus").keyTap
            ComposeToBox:Focus()
            if tapped then toBox:TapAt(Mouse.x, Mouse.y) end
        end)
        ComposeToBox.onFocusIn:connect(function()
            if not typingTo then
                typingTo = true
                trace("compose: typing to the To line")
                showTo()
                show()
            end
        end)
        -- Return and Tab on the To line go on to the text.
        ComposeToBox.onKeyDown:connect(function(sender, pressed, handled)
            if pressed.Code ~= KeyCode_Return and pressed.Code ~= KeyCode_Tab or not typingTo then return end
            handled.value = true
            toText()
            if ComposeBox then ComposeBox:Focus() end
        end)
    end
    -- The focus on the text box, by a key or a tap: typing goes there.
    if ComposeBox then ComposeBox.onFocusIn:connect(function() toText() end) end
    local PHRASES = {FIGURES.PHRASES}
    for i, phrase in ipairs(PHRASES) do
        local button = _G["ComposePhrase" .. (i - 1)]
        if button then
            button.onRelease:connect(function()
                local now = text()
                add((now == "" or now:sub(-1) == " ") and phrase or (" " .. phrase))
            end)
        end
    end
    if ComposeClear then ComposeClear.onRelease:connect(function() if box then box:SetText("") end end) end

    -- The draft as it was left: a new text's To line, and what was written to
    -- the person the page is for.
    if settings and editable then
        local number, rest = read(NEW):match("^([^\n]*)\n(.*)$")
        local valid = number and oneNumber(number)
        local person = valid and personDraft(number) or nil
        -- The text is kept with the line while no person holds it: before the
        -- line named anyone, or while the person had another text kept.
        local kept = valid and rest or ""
        if kept == "" then kept = person and read(person) or "" else person = nil end
        if kept ~= "" then
            to, heldAs = number, person
            if toBox then toBox:SetText(number) end
            typingTo = to == ""
            showTo()
            found(kept)
            show()
        else
            -- Sent or emptied since, from wherever the person was reached.
            store(NEW, "")
        end
    elseif DRAFT then
        local kept = read(DRAFT)
        if kept ~= "" then
            found(kept)
            show()
        end
    end

    -- After a send the page shows it went, then returns to where the person
    -- came from, as a phone does; leaving first cancels the return. Leaving
    -- keeps what was not sent.
    local returning = nil
    local watching = nil -- stops the wait for the network while a notice says it keeps the text
    request.NavigateOutTo:connect(function()
        if returning then returning:Stop() returning = nil end
        if watching then watching() watching = nil end
        stopKeeping()
        keepDraft()
    end)
    if ComposeSend then
        ComposeSend.onRelease:connect(function()
            if returning then return end
            if overlong then
                say("The number is too long: a number has at most " .. NUMBER_LIMIT .. " characters", false,
                    function() return overlong end)
                return
            end
            if not to:find("%w") then say("There is no one to send to", false, function() return not to:find("%w") end) return end
            if text() == "" then say("Type a message first", false, function() return text() == "" end) return end
            -- A text goes over the phone's network: without it nothing is sent and
            -- the text stays, here and as a draft, for Send once it can go.
            local why = sms and noTextReason() or nil
            if why then
                keepDraft()
                trace("compose: not sent to " .. to .. ", " .. why)
                local function offline() return noTextReason() ~= nil end
                say("Not sent: " .. why .. ". Your text is kept: Send again when the phone has its network", false,
                    offline)
                if not watching then
                    watching = whenOnline(offline, function()
                        watching = nil
                        recheck()
                    end)
                end
                return
            end
            local message = text()
            local sent, failure = Shell_ComposeMessage(service, to, subject, message)
            if sent then
                trace("compose: sent to " .. to .. " | " .. message)
                typingTo = false
                stopKeeping()
                keepDraft(true)
                sentNow = true
                if box then box:SetText("") end
                show()
                -- Where it went: to whom, at which number or address, from which account.
                local person = who()
                local where = (person ~= "" and person ~= to) and (person .. ", " .. to) or to
                say("Sent to " .. where .. (sms and "" or (", from " .. service)), true)
                returning = timer(1.5)
                returning.OnElapsed:connect(function()
                    if returning then returning:Stop() returning = nil back() end
                end)
            else
                say("Not sent: " .. tostring(failure))
            end
        end)
    end

end

-- Keys: what a finger taps here, line by line, for the arrows and Return. The
-- focus starts where the typing goes: the text box, unless the To line takes it.
local startInText = ComposeBox and not typingTo
local keys = require("focus").Attach(request.NavigateOutTo, {
    ComposeToBox,
    ComposeBox,
    {ComposePhrase0, ComposePhrase1, ComposePhrase2},
    {ComposeClear, ComposeSend},
})
if textBox then keys:Box(ComposeBox, textBox) end
if toLine then keys:Box(ComposeToBox, toLine) end
if startInText then keys:Focus(ComposeBox) end
