-- A long press on a list's row: a finger held still on it (within a few pixels
-- of where it went down) for LONG_PRESS seconds runs the row's long-press action,
-- and its release opens nothing (the list lets go of the finger). Return held as
-- long on the focused row does the same. A finger that
-- drags, or lifts before the time, is a drag or a tap as before. As with the
-- list's taps, a reused row is given its action again whenever it loads: one
-- function serves every row and looks up what the pressed row shows when it fires.
--   local presses = longPresses(scroller, request.NavigateOutTo)
--   presses:On(node, function(node) ... end)
local LONG_PRESS = 0.6
local function longPresses(scroller, leaving)
    local SLOP = 8   -- pixels the finger may move and still hold
    local holder = {}
    local pending = nil -- the press that may become a hold: its node, action, place and timer

    local function cancel()
        if pending then
            pending.clock:Stop()
            pending = nil
        end
    end

    local function moved()
        if pending and (math.abs(Mouse.x - pending.x) > SLOP or math.abs(Mouse.y - pending.y) > SLOP) then cancel() end
    end

    local function released()
        cancel()
        Mouse.onMove:disconnect(moved)
        Mouse.onUp:disconnect(released)
    end

    -- One press handler for each action, connected once to each node (a reused
    -- row loads again for another entry and is given its hold again).
    local handlers = setmetatable({}, {__mode = "v"})
    local presses = setmetatable({}, {__mode = "k"})
    function holder:On(node, action)
        local handler = handlers[action]
        if not handler then
            handler = function(pressed)
                cancel()
                local clock = timer(LONG_PRESS)
                pending = {node = pressed, action = action, x = Mouse.x, y = Mouse.y, clock = clock}
                Mouse.onMove:connect(moved)
                Mouse.onUp:connect(released)
                clock.OnElapsed:connect(function()
                    local held = pending
                    cancel()
                    Mouse.onMove:disconnect(moved)
                    if not held or held.clock ~= clock then return end
                    -- A touch that stopped a moving list, or landed beside it, holds nothing.
                    if scroller.dragged or scroller.outside then return end
                    trace("press: long on " .. tostring(held.node.InstanceName))
                    -- The release to come is no tap.
                    scroller:LetGo()
                    held.action(held.node)
                end)
            end
            handlers[action] = handler
        end
        require("listscroll").NodeEvent(presses, node, "onPress"):connect(handler)
        -- Return held on the row is the keys' long press.
        scroller:OnHold(node, action, LONG_PRESS)
    end

    if leaving then
        leaving:connect(function()
            cancel()
            Mouse.onMove:disconnect(moved)
            Mouse.onUp:disconnect(released)
        end)
    end
    return holder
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
