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
    local typed = ""
    local LIMIT = 640
    -- The To line holds a number of at most this many characters; more is refused
    -- and said, and Send sends nothing while the number is too long, so no
    -- number is sent cut.
    local NUMBER_LIMIT = 32
    local overlong = false
    -- A new text starts on its To line, which takes a number; Return, Tab, the
    -- down arrow or a tap on the text box go on to the text.
    local typingTo = sms and to == ""
    local editable = typingTo
    local function who()
        if editable then return personName(to, "") end
        return name ~= "" and name or to
    end
    local function showTo()
        local shown
        if editable then
            shown = to .. (typingTo and "|" or "")
            local person = to ~= "" and personName(to, "") or to
            if person ~= to then shown = person .. "  " .. shown end
        else
            -- An unknown number comes with itself as its name: show it once.
            shown = (name ~= "" and name ~= to) and (name .. "  " .. to) or to
        end
        if ComposeTo then ComposeTo:SetString(shown) end
        return shown
    end
    -- The text box: its caret, its lines and what it keeps (modules/textbox.lua).
    local box = ComposeText and require("textbox").Attach(ComposeText, {
        area = ComposeBox, multiline = true, limit = LIMIT, leaving = request.NavigateOutTo,
        changed = function(text) typed = text recheck() end,
    })
    local function show()
        if box then box:Show(not typingTo) end
    end
    if ComposeToBox then ComposeToBox:SetVisible(editable) end
    if ComposeTitle then ComposeTitle:SetString(sms and "New text message" or subject) end
    if ComposeHint then
        ComposeHint:SetString(editable and "Type the number, then Return and the text" or
                              (sms and "Type with the keyboard, or tap a phrase" or
                               ("Reply from " .. service .. ": type with the keyboard, or tap a phrase")))
    end
    trace("compose: to " .. showTo())
    if not sms then trace("compose: " .. service .. " | " .. subject) end
    local toRight = nil -- ends the notice about a character the To line does not take
    local function toText()
        if toRight then toRight() toRight = nil end
        recheck()
        if typingTo then
            typingTo = false
            trace("compose: the text follows, to " .. to)
            showTo()
            show()
        end
    end
    local function add(more)
        toText()
        if box then box:Insert(more) end
    end
    show()
    local function backspace(text)
        -- One character back, whole UTF-8 sequences at a time.
        return (text:gsub("[%z\1-\127\194-\244][\128-\191]*$", ""))
    end
    local function typeTo(pressed)
        local code = pressed.Code
        if code == KeyCode_Return or code == KeyCode_Tab or code == KeyCode_Down then
            toText()
            -- The keys go on to the text box (Down gets there by the focus's own way).
            if code ~= KeyCode_Down and ComposeBox then ComposeBox:Focus() end
        elseif code == KeyCode_Backspace then
            to = backspace(to)
            overlong = false
            showTo()
        elseif pressed.Char:find("^[%d%+%*#%(%)%- ]$") then
            if #to < NUMBER_LIMIT then
                to = to .. pressed.Char
                showTo()
            else
                overlong = true
                say("A number has at most " .. NUMBER_LIMIT .. " characters: this one is longer",
                    false, function() return overlong end)
                return
            end
        elseif pressed.Char ~= "" then
            -- The notice holds until a character the line takes is typed.
            local wrong = true
            say("The To line takes a number: digits, + * # ( ) - and spaces", false, function() return wrong end)
            local function right() wrong = false end
            toRight = right
            return
        end
        if toRight then toRight() toRight = nil end
        recheck()
    end
    local function key(pressed)
        if typingTo then return typeTo(pressed) end
        -- The caret's keys and Return are the box's while it has the keys' focus
        -- (or nothing has it); elsewhere they move the focus and tap.
        local focused = Selection:GetFocus()
        if require("textbox").CaretKey(pressed.Code) and focused and ComposeBox and not ComposeBox:HasFocus() then
            return
        end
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
        ComposeToBox.onRelease:connect(function()
            if not typingTo then
                typingTo = true
                showTo()
                show()
            end
        end)
    end
    local PHRASES = {FIGURES.PHRASES}
    for i, phrase in ipairs(PHRASES) do
        local button = _G["ComposePhrase" .. (i - 1)]
        if button then
            button.onRelease:connect(function() add((typed == "" or typed:sub(-1) == " ") and phrase or (" " .. phrase)) end)
        end
    end
    if ComposeClear then ComposeClear.onRelease:connect(function() if box then box:SetText("") end end) end

    -- What a person wrote and did not send is kept, by whom it is for (the
    -- contact that has the number, else the number's digits; a new text by
    -- itself, with its To line), in the settings, and is there again when they
    -- come back to write to the same person. A text sent, or emptied, keeps none.
    local settings = application and application:GetStore()
    local PERSISTENT = 1
    local function draftName()
        if not sms then return "Draft " .. service .. " " .. to .. " " .. subject end
        if editable then return "Draft SMS new" end
        if pcall(require, "contacts_database_svc") then
            local found, contact = pcall(function() return ContactDatabase_Instance():GetContactByNumber(to) end)
            if found and contact then return "Draft SMS contact " .. contact.ID end
        end
        return "Draft SMS " .. to:gsub("%D", "")
    end
    local DRAFT = settings and draftName() or nil
    local function keepDraft(clear)
        if not DRAFT then return end
        local kept = typed
        if editable then kept = (typed == "" and to == "") and "" or (to .. "\n" .. typed) end
        if clear then kept = "" end
        settings:SetStringValue(PERSISTENT, DRAFT, kept)
        trace("compose: draft " .. (kept == "" and "none" or "kept"))
    end
    if DRAFT then
        local kept = settings:GetStringValue(PERSISTENT, DRAFT)
        if kept ~= "" then
            if editable then
                local number, text = kept:match("^([^\n]*)\n(.*)$")
                if number and #number <= NUMBER_LIMIT and not number:find("[^%d%+%*#%(%)%- ]") then
                    to, typed = number, text:sub(1, LIMIT)
                    typingTo = to == "" or typed == ""
                end
            else
                typed = kept:sub(1, LIMIT)
            end
            if typed ~= "" or to ~= "" then
                trace("compose: draft found, to " .. to .. " | " .. typed)
                showTo()
                if box then box:SetText(typed) end
                show()
                say("Not sent yet: your text is as you left it", true, function() return false end)
            end
        end
    end

    -- After a send the page shows it went, then returns to where the person
    -- came from, as a phone does; leaving first cancels the return. Leaving
    -- keeps what was not sent.
    local returning = nil
    local watching = nil -- stops the wait for the network while a notice says it keeps the text
    local sentNow = false
    request.NavigateOutTo:connect(function()
        if returning then returning:Stop() returning = nil end
        if watching then watching() watching = nil end
        if not sentNow then keepDraft() end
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
            if typed == "" then say("Type a message first", false, function() return typed == "" end) return end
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
            local sent, why = Shell_ComposeMessage(service, to, subject, typed)
            if sent then
                trace("compose: sent to " .. to .. " | " .. typed)
                typed = ""
                typingTo = false
                sentNow = true
                keepDraft(true)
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
                say("Not sent: " .. tostring(why))
            end
        end)
    end

end

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {
    ComposeToBox,
    ComposeBox,
    {ComposePhrase0, ComposePhrase1, ComposePhrase2},
    {ComposeClear, ComposeSend},
})
