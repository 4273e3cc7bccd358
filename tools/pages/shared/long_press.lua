-- A long press on a list's row: a finger held still on it for LONG_PRESS seconds
-- runs the row's long-press action, and its release opens nothing (the list lets
-- go of the finger). A finger that drags, or lifts before the time, is a drag or
-- a tap as before. As with the list's taps, a reused row is given its action
-- again whenever it loads: one function serves every row and looks up what the
-- pressed row shows when it fires.
--   local presses = longPresses(scroller, request.NavigateOutTo)
--   presses:On(node, function(node) ... end)
local LONG_PRESS = 0.6
local function longPresses(scroller, leaving)
    local presses = {}
    local held = nil -- the running wait, while a finger is down on a row
    local function cancel()
        if held then
            held:Stop()
            held = nil
        end
    end
    local handlers = setmetatable({}, {__mode = "v"})
    local events = setmetatable({}, {__mode = "k"})
    function presses:On(node, action)
        local handler = handlers[action]
        if not handler then
            handler = function(pressed)
                cancel()
                local wait = timer(LONG_PRESS)
                held = wait
                wait.OnElapsed:connect(function()
                    if held ~= wait then return end
                    cancel()
                    if scroller.dragged or scroller.outside then return end
                    trace("press: long on " .. pressed.InstanceName)
                    scroller:LetGo()
                    action(pressed)
                end)
            end
            handlers[action] = handler
        end
        -- A node hands out one script value for its event while it lives.
        local press = node.Focusable ~= nil and events[node]
        if not press then
            press = node.onPress
            events[node] = press
        end
        press:connect(handler)
    end
    Mouse.onUp:connect(cancel)
    if leaving then
        leaving:connect(function()
            cancel()
            Mouse.onUp:disconnect(cancel)
        end)
    end
    return presses
end

-- Asks the bundled question dialog whether to delete `what` ("text",
-- "conversation" or "mail": dialogs deletetext.dialog ...), naming it by `about`
-- (handed over in the settings of this run); `yes()` runs on OK only.
local function askToDelete(what, about, yes)
    if not application then return end
    application:GetStore():SetStringValue(0, "ConfirmAbout", about or "")
    local dialog = application.DialogManager:GetDialog(URL("delete" .. what .. ".dialog"))
    dialog.OnExit:connect(function(answered)
        local answer = answered.Result.ExitType
        trace("delete: " .. what .. (answer == DialogExitType_OK and " confirmed" or " kept"))
        if answer == DialogExitType_OK then yes() end
    end)
    dialog:Show()
end
