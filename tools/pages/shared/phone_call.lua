-- The phone's call: it holds one at a time, whoever placed it (this page, another
-- page, another program), and every page that calls shows the one that is on.
-- phoneCall(page, say, name, changed) watches it: while one is on, `say` shows
-- "Calling …", named by `name(number, name)` when that gives a text (a page
-- names its own numbers its way), else as every page names a number
-- (person_name.lua: the contact's name with the number, else the number,
-- whatever name the call came with; a call without a number by that name);
-- when it ends, `say` shows "Call ended: …". `changed(on)` runs at the start
-- and at every change, so the page offers a call only while none is on.
-- call.Place(number, dial) places one through `dial()` unless a call is on
-- (then it places none and shows the call that is on instead) or the phone
-- cannot reach its network (then it places none and `say` tells why).
--@include radio.lua
--@include person_name.lua
local function phoneCall(page, say, name, changed)
    local status = pcall(require, "machine_status_svc") and MachineStatus() or nil
    local call = {}
    local shown = nil -- how the page names the call that is on, while it is on

    function call.On()
        return status ~= nil and status.OutgoingCallRequest.Value
    end

    local function named()
        local number, party = status.CurrentCallNumber.Value, status.CurrentCallName.Value
        local text = name and name(number, party) or nil
        if text and text ~= "" then return text end
        party = personName(number, party)
        if party ~= "" and number ~= "" and party ~= number then return party .. " " .. number end
        if number ~= "" then return number end
        if party ~= "" then return party end
        return nil
    end

    local waiting = nil -- stops the wait for the network after a refused call
    if request then request.NavigateOutTo:connect(function() if waiting then waiting() waiting = nil end end) end
    local on = nil
    local function update()
        if call.On() then
            -- A call whose number is being written still is the call shown.
            local text = named() or shown or "a number"
            if text ~= shown then
                shown = text
                trace(page .. ": call on " .. text)
                say("Calling " .. text .. "…")
            end
        elseif shown then
            trace(page .. ": call ended " .. shown)
            say("Call ended: " .. shown)
            shown = nil
        end
        local now = call.On()
        if changed and now ~= on then changed(now) end
        on = now
    end

    function call.Place(number, dial)
        if call.On() then
            trace(page .. ": a call is on, not calling " .. number)
            update()
            if shown then say("Calling " .. shown .. "…") end
            return false
        end
        local why = noCallReason(number)
        if why then
            trace(page .. ": not calling " .. number .. ", " .. why)
            say("Cannot call " .. number .. ": " .. why)
            -- The reason goes when the network is back, unless a call shows by then.
            if waiting then waiting() end
            waiting = whenOnline(function() return noCallReason(number) ~= nil end, function()
                waiting = nil
                if not call.On() then
                    trace(page .. ": can call again")
                    say("")
                end
            end)
            return false
        end
        dial()
        update()
        return true
    end

    if status then status.OutgoingCallRequest.OnValueChanged:connect(update) end
    update()
    return call
end
