local function untilNextMinute(now)
    return 60 - (tonumber(now:GetTimeString("ss")) or 0) + 0.05
end

-- show(now) draws what changed; the returned timer runs while the chunk holds it.
-- Setting the phone's clock shows at once, and the next minute counts from it.
local function minuteTimer(show)
    local ticker = timer(untilNextMinute(Time_GetNow()))
    show(Time_GetNow())
    ticker.OnElapsed:connect(function()
        local now = Time_GetNow()
        show(now)
        ticker:SetInterval(untilNextMinute(now))
    end)
    if pcall(require, "machine_status_svc") then
        local status = MachineStatus()
        status.CurrentTime.OnValueChanged:connect(function()
            local now = status.CurrentTime.Value
            show(now)
            ticker:SetInterval(untilNextMinute(now))
        end)
    end
    return ticker
end
