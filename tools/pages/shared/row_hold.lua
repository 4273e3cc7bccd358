-- A finger held still on a list's row is a hold, not a tap: the row's owner asks
-- what to do with it (delete it, ...).
--   local hold = rowHold(scroller, request.NavigateOutTo)
--   hold:OnHold(node, function(node) ... end)
-- The action runs once the finger has stayed down on the node, within a few
-- pixels of where it went down, for HOLD seconds; the list then lets the finger
-- go, so its release opens nothing. Like the scroller's taps, a row's action is
-- one function for every row, which looks up the row's entry when it runs.
local function rowHold(scroller, leaving)
    local HOLD = 0.6 -- seconds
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
    function holder:OnHold(node, action)
        local handler = handlers[action]
        if not handler then
            handler = function(pressed)
                cancel()
                local clock = timer(HOLD)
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
                    trace("hold: " .. tostring(held.node.InstanceName))
                    -- The release to come is no tap.
                    scroller:LetGo()
                    held.action(held.node)
                end)
            end
            handlers[action] = handler
        end
        local press = node.Focusable ~= nil and presses[node]
        if not press then
            press = node.onPress
            presses[node] = press
        end
        press:connect(handler)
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
