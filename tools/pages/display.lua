--@include page_opening.lua
completeNavigation("display")
-- Display: the date and time in the user's format (redrawn when the shown
-- minute changes). Back is the left softkey, as on every page; the right one
-- opens the phone's clock settings where this phone has them, else it is Home.
-- The clock stops while another program is in front. Should the settings fail
-- to open all the same, the page stays as it was, running, says so, and offers
-- Home in their place.
--@include minute_timer.lua

local function say(text)
    if DisplayStatus then DisplayStatus:SetString(text) end
    if text ~= "" then trace("display: says " .. text) end
end

-- A clock set a day on at the same minute changes the date alone.
local shownTime = nil
local function draw(now)
    local time = now:GetTimeString(TimeFormatOptions_Default)
    local date = now:GetDateString(DateFormatOptions_UseLongDate)
    if time .. date == shownTime then return end
    shownTime = time .. date
    if DisplayTime then DisplayTime:SetString(time) end
    if DisplayDate then DisplayDate:SetString(date) end
    trace("display: time " .. time .. ", " .. date)
end
local ticker = minuteTimer(draw)

local function resume()
    local now = Time_GetNow()
    draw(now)
    ticker:SetInterval(untilNextMinute(now))
    ticker:Start()
end

-- While another program is in front the clock need not run.
local function away(location)
    ticker:Stop()
    trace("clock: away to " .. location)
end

-- Back in front: the clock runs again from the time it is now.
local function visibility()
    if application and application.Visibility then resume() end
end

request.NavigateInFrom:connect(function(direction)
    local now = Time_GetNow()
    trace("clock: " .. now:GetDateString(DateFormatOptions_UseLongDate) .. " " ..
          now:GetTimeString(TimeFormatOptions_Default))
    Shell_GetOnNavigateTo():connect(away)
    if application then application.OnVisibilityChanged:connect(visibility) end
end)
request.NavigateOutTo:connect(function(direction)
    Shell_GetOnNavigateTo():disconnect(away)
    if application then application.OnVisibilityChanged:disconnect(visibility) end
    ticker:Stop()
end)

-- The clock settings are a program of the phone's: opening them answers false
-- and the reason when it is not there (an error says so too). A person is told
-- in words, the reason goes to the trace, and the softkey that cannot work
-- gives way to Home.
local function openClock()
    trace("clock: open")
    say("")
    local ok, opened, why = pcall(Shell_NavigateTo, ShellLocation_Clock)
    if ok and opened ~= false then return end
    why = ok and (why or "it did not start") or tostring(opened)
    trace("clock: could not open the clock settings: " .. why)
    say("There are no clock settings on this phone.")
    if application then
        application:SetRightSoftkey(Softkey("Home", function() navigation:NavigateHome() end))
    end
    resume()
end

-- Asked without starting anything: a softkey is offered only when it can work.
local function clockIsHere()
    local ok, here = pcall(Shell_CanNavigateTo, ShellLocation_Clock)
    return ok and here == true
end

if application then
    application:SetLeftSoftkey(Softkey("Back", function() back() end))
    if clockIsHere() then
        application:SetRightSoftkey(Softkey("Clock", function() openClock() end))
    else
        trace("clock: no clock settings on this phone")
        application:SetRightSoftkey(Softkey("Home", function() navigation:NavigateHome() end))
    end
end
