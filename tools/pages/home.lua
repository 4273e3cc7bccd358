--@include page_opening.lua
completeNavigation("home")
-- Home: the phone at a glance (time and date, battery, signal and operator,
-- missed calls and unread messages), all of it live, and a tile for every page.

--@include messaging_helpers.lua

-- The Calls softkey and the Calls tile open the same list.
local CALLS = "Trelin://calls.page?filter=all"
local function go(url, what)
    trace("home: " .. what)
    navigation:Navigate(URL(url))
end

-- Leaving brings the phone's own home screen to the front. Where none runs nothing
-- can come in front of the shell, which stays: home says so, else OK would leave no sign.
-- Whether the shell went behind since it was asked to leave: a person may bring
-- it back before the check, and it did leave then.
local leaving, wentBehind = nil, false
local function note(text)
    if HomeNote then HomeNote:SetString(text) end
end
local function leave()
    note("")
    wentBehind = false
    application.Visibility = false
    leaving = timer(1)
    leaving.OnElapsed:connect(function()
        leaving:Stop()
        if application.Visibility and not wentBehind then
            note("No phone home screen came to the front: Trelin stays here")
            trace("home: nothing came to the front, stayed")
        elseif wentBehind then
            trace("home: left for the phone's home screen")
        end
    end)
end
local function visibility()
    if not application.Visibility then wentBehind = true end
    note("")
end
if application then
    application.OnVisibilityChanged:connect(visibility)
    request.NavigateOutTo:connect(function()
        application.OnVisibilityChanged:disconnect(visibility)
        if leaving then leaving:Stop() end
    end)
end

if application then
    application:SetLeftSoftkey(Softkey("Calls", function()
        trace("home: left softkey")
        go(CALLS, "calls")
    end))
    application:SetRightSoftkey(Softkey("Ask", function()
        trace("home: right softkey")
        local dialog = application.DialogManager:GetDialog(URL("confirm.dialog"))
        dialog.OnExit:connect(function(answered)
            local answer = answered.Result.ExitType
            trace("home: dialog answered " .. answer)
            -- The question is whether to leave: the phone's own home screen comes to the front.
            if answer == DialogExitType_OK then leave() end
        end)
        dialog:Show()
    end))
    local tiles = {
        {HomePeople, "Trelin://people.page", "people"},
        {HomeCallList, CALLS, "calls"},
        {HomeSmsCard, "Trelin://messaging.page", "messaging"},
        {HomeDisplay, "Trelin://settings\\display.page", "display"},
        {HomeSounds, "Trelin://settings\\sounds.page", "sounds"},
        {HomeWeather, "Trelin://weather.page", "weather"},
        {HomePrograms, "Trelin://programs.page", "programs"},
        {HomeOperatorServices, "Trelin://operator.page", "operator services"},
    }
    for _, entry in ipairs(tiles) do
        local tile, url, what = entry[1], entry[2], entry[3]
        if tile then tile.onRelease:connect(function() go(url, what) end) end
    end
    -- The missed calls card lists them; the e-mail card opens the inbox, of the one
    -- account there is, else the accounts to choose from.
    if HomeMissedCard then
        HomeMissedCard.onRelease:connect(function() go("Trelin://calls.page?filter=missed", "missed calls") end)
    end
    if HomeEmailCard then
        HomeEmailCard.onRelease:connect(function()
            local ok, accounts = pcall(function()
                require("messaging_svc")
                return MailAccountDatabase(nil):Select(nil, nil)
            end)
            if ok and accounts:GetCount() == 1 then
                go("Trelin://folder.page?store=" .. hex(accounts:GetItem(0):GetAccountName()), "e-mail inbox")
            else
                go("Trelin://messaging.page", "e-mail accounts")
            end
        end)
    end
end
--@include minute_timer.lua

-- A clock set a day on at the same minute changes the date alone.
local shown = nil
local clock = minuteTimer(function(now)
    local time = now:GetTimeString(TimeFormatOptions_Default)
    local date = now:GetDateString(DateFormatOptions_UseLongDate)
    if time .. date == shown then return end
    shown = time .. date
    if HomeTime then HomeTime:SetString(time) end
    if HomeDate then HomeDate:SetString(date) end
    trace("home: clock " .. time .. ", " .. date)
end)

-- The device's state, as the machine status has it; each value redraws its part
-- when it changes.
local status = nil
if pcall(require, "machine_status_svc") then
    status = MachineStatus()
    local function watch(values, show)
        for _, value in ipairs(values) do value.OnValueChanged:connect(show) end
        show()
    end

    watch({status.BatteryLife, status.BatteryCharging}, function()
        local level = math.max(0, math.min(100, status.BatteryLife.Value))
        local charging = status.BatteryCharging.Value
        if HomeBattery then HomeBattery:SetString(level .. "%" .. (charging and " ⚡" or "")) end
        if HomeBatteryFill then
            HomeBatteryFill.Size.width = 32 * level / 100
            HomeBatteryFill:SetVisible(level > 0)
            local colour = charging and Color(250, 204, 64) or (level <= 15 and Color(226, 72, 60) or Color(96, 206, 112))
            HomeBatteryFill:SetColor(colour)
        end
        trace("home: battery " .. level .. (charging and " charging" or ""))
    end)

    -- In flight mode, or with the phone radio off, there is no signal to show:
    -- the bars are crossed out and the line says why.
    -- Without a SIM the phone is on no operator's network: no operator, no bars.
    watch({status.SignalStrength, status.MobileOperator, status.PhoneRadioOn, status.FlightModeOff,
           status.SimIdentity}, function()
        local flight = not status.FlightModeOff.Value
        local radio = status.PhoneRadioOn.Value and not flight
        local sim = status.SimIdentity.Value ~= ""
        local strength = (radio and sim) and math.max(0, math.min(100, status.SignalStrength.Value)) or 0
        local operator = status.MobileOperator.Value
        local lit = math.ceil(strength / 25)
        for i = 1, 4 do
            local bar = _G["HomeSignal" .. i]
            if bar then
                -- An unlit bar is a dim grey one.
                bar:SetColor(i <= lit and Color(255, 255, 255) or Color(96, 108, 140))
                bar.Opacity:Set(i <= lit and 100 or 40)
            end
        end
        if HomeSignalCross then HomeSignalCross:SetVisible(not radio) end
        local line = operator ~= "" and operator or "No operator"
        if flight then
            line = "Flight mode"
        elseif not radio then
            line = "Phone off"
        elseif not sim then
            line = "No SIM"
        elseif strength == 0 then
            line = "No signal"
        end
        if HomeOperator then HomeOperator:SetString(line) end
        trace("home: signal " .. strength .. " " .. operator .. (flight and " (flight mode)" or (radio and "" or " (phone off)")) ..
              (sim and "" or " (no SIM)"))
    end)

    -- Roaming and data off each have their mark beside the bars, as on the status strip.
    watch({status.Roaming}, function()
        local roaming = status.Roaming.Value
        if HomeRoaming then HomeRoaming:SetVisible(roaming) end
        trace("home: roaming " .. (roaming and "on" or "off"))
    end)
    -- DataRadioOn holds while the data services are disabled.
    watch({status.DataRadioOn}, function()
        local off = status.DataRadioOn.Value
        if HomeData then HomeData:SetVisible(off) end
        if HomeDataCross then HomeDataCross:SetVisible(off) end
        trace("home: data " .. (off and "off" or "on"))
    end)

    local function count(value, name, what)
        watch({value}, function()
            local n = value.Value
            local text = _G["Home" .. name .. "Count"]
            if text then
                text:SetString(tostring(n))
                -- Nothing to see: the zero stays in the card, dimmed.
                text.Opacity:Set(n > 0 and 100 or 45)
                if name == "Missed" then text:SetColor(n > 0 and Color(255, 128, 112) or Color(255, 255, 255)) end
            end
            trace("home: " .. what .. " " .. n)
        end)
    end
    count(status.MissedCalls, "Missed", "missed")
    count(status.SMSUnread, "Sms", "sms")
    count(status.EmailUnread, "Email", "email")
end
--@include phone_call.lua
-- The phone's call, whoever placed it, shows above the time while it is on.
phoneCall("home", function(text)
    if HomeCall then HomeCall:SetString(text) end
end, nil, function(on)
    if HomeCall and not on then HomeCall:SetString("") end
end)
trace("home: page script ran for " .. request.URL:ToString(0))
--@include home_media.lua

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {
    {HomeMusic, HomeWeather},
    {HomePhotos, HomeOperatorServices},
    {HomePrograms, HomeMusicPlay, HomeMusicNext},
    {HomeMissedCard, HomeSmsCard, HomeEmailCard},
    {HomePeople, HomeCallList},
    {HomeDisplay, HomeSounds},
})
