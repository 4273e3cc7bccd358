--@include page_opening.lua
completeNavigation("message", true)
--@include back_and_home.lua
--@include messaging_helpers.lua

local function say(text)
    trace("message: status " .. text)
    if MessageStatus then MessageStatus:SetString(text) end
end
-- Nothing is below and nothing can be answered until a message is shown.
local function showReply(shown)
    if MessageReply then MessageReply:SetVisible(shown) end
    if MessageReplyLabel then MessageReplyLabel:SetVisible(shown) end
end
if MessageMore then MessageMore:SetVisible(false) end
showReply(false)
local opened, why = pcall(require, "messaging_svc")
if not opened then
    say("Messages cannot be read here: " .. tostring(why))
else

    -- The body is shown a window of lines at a time: it is wrapped here into
    -- lines that fit the box, and a drag, the arrows, the page keys and the
    -- wheel move the window, as every list moves; a mark shows more follows.
    local LINE = FIGURES.MESSAGE_LINE      -- pixels per line of the body's font
    local WIDTH = FIGURES.MESSAGE_WIDTH    -- pixels a line may take
    local FONT = FIGURES.MESSAGE_FONT      -- the body's font size
    local ROWS = math.floor(FIGURES.MESSAGE_HEIGHT / LINE)
    local NOTCH = 3                        -- lines a notch of the navigation wheel moves

    -- Advance widths in 1/100 em of the body's font, on the wide side so that
    -- the text box never breaks a line again; other characters count as wide.
    local NARROW, WIDE = {}, {}
    for c in ("iljI.,:;!|'` "):gmatch(".") do NARROW[c] = 34 end
    for c in ("ftr()[]{}-\"/"):gmatch(".") do NARROW[c] = 44 end
    for c in ("mwMW@%"):gmatch(".") do WIDE[c] = 102 end
    local function advance(char)
        if #char > 1 then return #char > 2 and 100 or 80 end
        if NARROW[char] then return NARROW[char] end
        if WIDE[char] then return WIDE[char] end
        if char:find("%u") then return 80 end
        return 66
    end
    local function width(word)
        local sum = 0
        for char in word:gmatch("[%z\1-\127\194-\244][\128-\191]*") do sum = sum + advance(char) end
        return sum * FONT / 100
    end

    -- The text as lines no wider than WIDTH: words wrap, a word longer than a
    -- line is cut, and the text's own line breaks stay.
    local function wrap(text)
        local lines = {}
        text = text:gsub("\r\n?", "\n"):gsub("\t", "    ")
        for paragraph in (text .. "\n"):gmatch("([^\n]*)\n") do
            local line, used = "", 0
            for space, word in paragraph:gmatch("(%s*)(%S+)") do
                local gap = line == "" and 0 or width(" ")
                local size = width(word)
                if line ~= "" and used + gap + size > WIDTH then
                    lines[#lines + 1] = line
                    line, used, gap = "", 0, 0
                end
                while size > WIDTH do
                    local piece, taken = "", 0
                    for char in word:gmatch("[%z\1-\127\194-\244][\128-\191]*") do
                        local w = advance(char) * FONT / 100
                        if taken + w > WIDTH then break end
                        piece, taken = piece .. char, taken + w
                    end
                    if piece == "" then piece = word:match("^[%z\1-\127\194-\244][\128-\191]*") end
                    lines[#lines + 1] = piece
                    word = word:sub(#piece + 1)
                    size = width(word)
                end
                if word ~= "" then
                    line = line .. (line == "" and "" or " ") .. word
                    used = used + gap + size
                end
            end
            lines[#lines + 1] = line
        end
        while #lines > 1 and lines[#lines] == "" do lines[#lines] = nil end
        return lines
    end

    local lines, first = {}, 0
    local function last() return math.max(0, #lines - ROWS) end
    local function showLines()
        local shown = math.min(#lines, first + ROWS)
        MessageBody:SetString(table.concat(lines, "\n", first + 1, shown))
        if MessageMore then MessageMore:SetVisible(first < last()) end
        trace("message: lines " .. (first + 1) .. "-" .. shown .. " of " .. #lines)
    end
    local function scrollTo(line)
        line = math.max(0, math.min(last(), line))
        if line ~= first then
            first = line
            showLines()
        end
    end
    local function setBody(text)
        lines, first = wrap(text), 0
        showLines()
    end

    -- The finger moves the lines with it, a line for every LINE pixels.
    local pressed, startY, startLine = false, 0, 0
    if MessageBodyArea then
        MessageBodyArea.onPress:connect(function()
            pressed, startY, startLine = true, Mouse.y, first
        end)
    end
    local function move()
        if pressed then scrollTo(startLine + math.floor((startY - Mouse.y) / LINE + 0.5)) end
    end
    local function release() pressed = false end
    -- A flick's slide key comes while the finger is down: the finger has moved
    -- the text already.
    local function key(pressedKey)
        if pressed then return end
        local code = pressedKey.Code
        if code == KeyCode_Up then scrollTo(first - 1)
        elseif code == KeyCode_Down then scrollTo(first + 1)
        elseif code == KeyCode_SwipeUp then scrollTo(first - (ROWS - 1))
        elseif code == KeyCode_SwipeDown then scrollTo(first + (ROWS - 1))
        end
    end
    local function wheel(turn)
        if pressed then return end
        local notches = math.max(1, turn.speed)
        scrollTo(first + (turn.direction == WheelDirection_Clockwise and -1 or 1) * NOTCH * notches)
    end
    local navigator = application and application.Navigator
    Mouse.onMove:connect(move)
    Mouse.onUp:connect(release)
    Keyboard.onKeyDown:connect(key)
    if navigator then navigator.OnWheel:connect(wheel) end
    request.NavigateOutTo:connect(function()
        Mouse.onMove:disconnect(move)
        Mouse.onUp:disconnect(release)
        Keyboard.onKeyDown:disconnect(key)
        if navigator then navigator.OnWheel:disconnect(wheel) end
    end)

    -- A text message handed over whole by its conversation.
    local text = unhex(parameter("text"))
    if text ~= "" then
        local from = unhex(parameter("from"))
        MessageSubject:SetString("Text message")
        MessageFrom:SetString(from)
        MessageDate:SetString(unhex(parameter("at")))
        setBody(text)
        trace("message: text from " .. from .. " | " .. #text .. " bytes of text")
        return
    end

    -- One e-mail: its subject, sender, time and its body as plain text. Opening it
    -- marks it read.
    local store = unhex(parameter("store"))
    if store == "" then
        -- Opened by its address alone: no message to show, and Back.
        MessageSubject:SetString("No message chosen")
        MessageFrom:SetString("Open a message from Messages")
        trace("message: none chosen")
        return
    end
    local index = tonumber(parameter("index")) or 0
    local shown, failure = pcall(function()
        local sort = MailSortBy()
        sort:SORTBY("DeliveryTime", SortDirection_Descending)
        local database = MailDatabase(store, nil)
        local result = parameter("folder") == "sent" and database:SelectSent(sort) or database:Select(nil, sort)
        local message = result:GetItem(index)
        if not message then error("it is no longer in the inbox") end
        local sender = message:GetSender()
        local address = message:GetSenderAddress()
        if sender == "" then
            sender = address
        elseif address ~= "" and address ~= sender then
            sender = sender .. " <" .. address .. ">"
        end
        local subject = message:GetSubject()
        MessageSubject:SetString(subject)
        MessageFrom:SetString(sender)
        MessageDate:SetString(arrived(message:GetTimeReceived()))
        local body = message:GetBody()
        -- The head has one line for the subject, in a larger bold font; a subject
        -- longer than that reads whole at the top of the body.
        local scale = FIGURES.SUBJECT_FONT / FONT * 1.1
        if width(subject) * scale > FIGURES.SUBJECT_WIDTH then
            setBody(subject .. "\n\n" .. body)
        else
            setBody(body)
        end
        trace("message: " .. message:GetSubject() .. " | " .. #body .. " bytes of text")
        if message.Unread then message.Unread = false end
        -- A reply goes to the sender from the account the e-mail came to.
        local name = message:GetSender()
        if address ~= "" and MessageReply then
            local replySubject = subject:find("^%s*[Rr][Ee]:") and subject or ("Re: " .. subject)
            local reply = "Trelin://compose.page?service=" .. hex(store) .. "&to=" .. hex(address) .. "&name=" ..
                          hex(name ~= "" and name or address) .. "&subject=" .. hex(replySubject)
            MessageReply.onRelease:connect(function() open(reply) end)
            showReply(true)
        end
    end)
    if not shown then say("The message cannot be shown: " .. tostring(failure)) end

end


-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {MessageReply})
