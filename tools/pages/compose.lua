--@include page_opening.lua
completeNavigation("compose", true)
--@include back_and_home.lua
--@include messaging_helpers.lua

-- A failure in red, a success in green.
local function say(text, good)
    trace("compose: status " .. text)
    if ComposeStatus then
        ComposeStatus:SetColor(good and Color(30, 140, 64) or Color(214, 64, 56))
        ComposeStatus:SetString(text)
    end
end
local opened, why = pcall(require, "messaging_svc")
if not opened then
    say("Messages cannot be read here: " .. tostring(why))
else

    -- A new text message to the address the page was opened for: typed with the
    -- keyboard (Backspace deletes) or made of the phrases' taps; Send hands it to
    -- the phone's composer, which sends it.
    local to = unhex(parameter("to"))
    local name = unhex(parameter("name"))
    local typed = ""
    local LIMIT = 640
    -- An unknown number comes with itself as its name: show it once.
    local shownTo = (name ~= "" and name ~= to) and (name .. "  " .. to) or to
    if ComposeTo then ComposeTo:SetString(shownTo) end
    trace("compose: to " .. shownTo)
    local function show()
        if ComposeText then ComposeText:SetString(typed .. "|") end
    end
    local function add(more)
        typed = (typed .. more):sub(1, LIMIT)
        show()
    end
    show()
    local function key(pressed)
        local code = pressed.Code
        if code == KeyCode_Backspace then
            -- One character back, whole UTF-8 sequences at a time.
            typed = typed:gsub("[%z\1-\127\194-\244][\128-\191]*$", "")
            show()
        elseif pressed.Char ~= "" and code ~= KeyCode_Return and code ~= KeyCode_Tab then
            add(pressed.Char)
        end
    end
    Keyboard.onKeyDown:connect(key)
    request.NavigateOutTo:connect(function() Keyboard.onKeyDown:disconnect(key) end)
    local PHRASES = {FIGURES.PHRASES}
    for i, phrase in ipairs(PHRASES) do
        local button = _G["ComposePhrase" .. (i - 1)]
        if button then
            button.onRelease:connect(function() add((typed == "" or typed:sub(-1) == " ") and phrase or (" " .. phrase)) end)
        end
    end
    if ComposeClear then ComposeClear.onRelease:connect(function() typed = "" show() end) end
    -- After a send the page shows it went, then returns to where the person
    -- came from, as a phone does; leaving first cancels the return.
    local returning = nil
    request.NavigateOutTo:connect(function()
        if returning then returning:Stop() returning = nil end
    end)
    if ComposeSend then
        ComposeSend.onRelease:connect(function()
            if returning then return end
            if to == "" then say("There is no one to send to") return end
            if typed == "" then say("Type a message first") return end
            local sent, why = Shell_ComposeMessage("SMS", to, "", typed)
            if sent then
                trace("compose: sent to " .. to .. " | " .. typed)
                typed = ""
                show()
                say("Sent to " .. (name ~= "" and name or to), true)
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
