-- Whether the phone reaches its network for a call or a text, asked of the phone
-- the same way on every page that calls or sends: nil when it does, else why not,
-- as the end of a sentence ("flight mode is on"). An emergency number is called
-- without a SIM or a signal, as phones call it; flight mode stops it too.
local RADIO_REASONS = {
    flightmode = "flight mode is on",
    radiooff = "the phone radio is off",
    nosim = "there is no SIM card",
    nosignal = "there is no signal",
}
local function noCallReason(number)
    if not Phone_WhyNoCall then return nil end
    return RADIO_REASONS[Phone_WhyNoCall(number or "")]
end
local function noTextReason()
    if not Phone_WhyNoText then return nil end
    return RADIO_REASONS[Phone_WhyNoText()]
end
-- Runs gone() once the phone reaches its network again (offline() turns false):
-- the radios' values tell when they change; a SIM tells nobody, so while this
-- waits the state is also looked at each second. Returns a function that stops
-- the wait (for a page on its way out).
local function whenOnline(offline, gone)
    local status = pcall(require, "machine_status_svc") and MachineStatus() or nil
    local values = status and {status.FlightModeOff, status.PhoneRadioOn, status.SignalStrength} or {}
    local each = nil
    local check
    local function stop()
        if each then each:Stop() each = nil end
        for _, value in ipairs(values) do value.OnValueChanged:disconnect(check) end
    end
    check = function()
        if offline() then return end
        stop()
        gone()
    end
    for _, value in ipairs(values) do value.OnValueChanged:connect(check) end
    each = timer(1)
    each.OnElapsed:connect(check)
    return stop
end
