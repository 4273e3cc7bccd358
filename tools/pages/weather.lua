--@include page_opening.lua
completeNavigation("weather")
--@include people_helpers.lua
-- Weather: find a city (the countries with a letter index; a country's cities,
-- searched by what is typed, accents ignored) and show its current conditions and
-- five days. Choosing a city shows the forecast kept from last time at once and
-- fetches a fresh one; a fetch that fails says so and leaves the kept one shown,
-- until the phone's connection changes, or (the server failing) a while has
-- passed: then it is fetched again.
local function say(text, failed)
    if WeatherStatus then
        WeatherStatus:SetString(text)
        WeatherStatus:SetColor(failed and Color(214, 64, 56) or Color(36, 104, 184))
    end
end

local function set(node, value)
    if node then node:SetString(value) end
end

if not (pcall(require, "weather_svc") and application) then
    say("The weather service is not available", true)
    trace("weather: no service")
    return
end

-- The service opens the cities store; a store that cannot be read (damaged,
-- replaced by something else) leaves the page with nothing to list, and says so.
local CANNOT_READ = "The list of cities cannot be read"
local opened, weather = pcall(AccuWeather, application:GetScopedLog("Weather"), application:GetStore())
if not opened then
    say(CANNOT_READ, true)
    trace("weather: cities store cannot be read: " .. tostring(weather))
    return
end
local country = nil     -- the country whose cities are listed; nil: the countries
local query = ""
local result, generator, layout, scroller = nil, nil, nil, nil
local chosen = nil      -- the chosen city, the page's own copy

local function showQuery()
    if query == "" then
        set(WeatherQuery, country and "Type a city or tap a letter" or "Type a country or tap a letter")
        if WeatherQuery then WeatherQuery.Opacity:Set(50) end
    else
        set(WeatherQuery, query)
        if WeatherQuery then WeatherQuery.Opacity:Set(100) end
    end
    set(WeatherWhere, country or "All countries")
end

local function list(found, what)
    result = found
    local count = result and result:GetCount() or 0
    trace("weather: list " .. what .. " " .. count .. (count > 0 and (" first " ..
          (country and result:GetItem(0).cityName or result:GetItem(0).country)) or ""))
    if WeatherEmpty then
        WeatherEmpty:SetString(count == 0 and ("Nothing found for " .. query) or "")
    end
    if not (WeatherList and LibraryGeneratorCity and result) then return end
    if generator then
        generator.Collection = result
        scroller:Top()
        return
    end
    generator = LibraryGeneratorCity(result, WeatherList:GetMovie(), "pages", FIGURES.WEATHER_ROW)
    generator.RecycleItems = false
    layout = TileLayout()
    layout:SetItemSize(440, FIGURES.ROW_H, 0)
    scroller = require("listscroll").Attach(WeatherList, layout, request.NavigateOutTo)
    WeatherList:SetLayout(layout)
    WeatherList:SetGenerator(generator)
end

local function refresh()
    showQuery()
    -- The store may be cut or replaced while the page is open: then the list stays
    -- as it was, and the page says why nothing changes.
    local searched, found = pcall(function()
        if country then
            return weather:SearchCitiesInCountry(query, country)
        elseif query == "" then
            return weather:GetCountryList()
        end
        return weather:SearchCountries(query)
    end)
    if not searched then
        say(CANNOT_READ, true)
        trace("weather: cities store cannot be read: " .. tostring(found))
        return
    end
    list(found, country and "cities" or "countries")
end

local function temperature(c) return tostring(c) .. "°" end

local LABELS = {"Today", "Tomorrow"}

local function showForecast(info)
    -- A day's box shows only with its day in it.
    for i = 0, 4 do
        for _, part in ipairs({"Name", "High", "Low", "Sky"}) do set(_G["WeatherDay" .. i .. part], "") end
        local box = _G["WeatherDay" .. i .. "Box"]
        if box then box:SetVisible(false) end
    end
    if not info then
        set(WeatherNow, ""); set(WeatherSky, ""); set(WeatherUpdated, "")
        return 0
    end
    local now = info.currentConditions
    set(WeatherCity, info.city.cityName)
    set(WeatherNow, temperature(now.temperatureC) .. "C")
    set(WeatherSky, now.conditionString)
    local updated = info.lastUpdate
    if updated.IsValid then
        local at = updated:GetTimeString(TimeFormatOptions_Default)
        if not updated:IsToday() then at = updated:GetDateString(DateFormatOptions_UseShortDate) .. " " .. at end
        set(WeatherUpdated, "Updated " .. at)
    end
    -- The day periods and the whole weekdays; nights are left out.
    local points, shown = info.forecast, 0
    for i = 0, points:size() - 1 do
        local point = points[i]
        if shown < 5 and (point.type == ForecastType_Day or point.type == ForecastType_TwentyFourHour) then
            local name = LABELS[shown + 1]
            if not name or point.type == ForecastType_TwentyFourHour then
                name = point.dayOfWeek ~= "" and string.sub(point.dayOfWeek, 1, 3) or ("Day " .. (shown + 1))
            end
            set(_G["WeatherDay" .. shown .. "Name"], name)
            set(_G["WeatherDay" .. shown .. "High"], temperature(point.highC))
            set(_G["WeatherDay" .. shown .. "Low"], temperature(point.lowC))
            set(_G["WeatherDay" .. shown .. "Sky"], point.conditionString)
            local box = _G["WeatherDay" .. shown .. "Box"]
            if box then box:SetVisible(true) end
            shown = shown + 1
        end
    end
    trace("weather: shows " .. info.city.cityName .. " now " .. now.temperatureC .. " " .. now.conditionString ..
          ", " .. shown .. " days")
    return shown
end

-- What a failed fetch tells the person (short: the status is one line), and the log.
local WHY = {
    [FetchFailure_None] = {"Could not fetch the forecast", "unknown"},
    [FetchFailure_NotAllowed] = {"Downloads are off (or roaming)", "not allowed"},
    [FetchFailure_NoDataConnection] = {"No data connection: turn data on", "no data connection"},
    [FetchFailure_ServerNotReached] = {"Weather server not reached", "server not reached"},
    [FetchFailure_ServerError] = {"Weather server gave an error", "server error"},
    [FetchFailure_UnusableReply] = {"Weather server's reply unreadable", "unusable reply"},
}

-- No data connection in flight mode is flight mode's doing, whatever the data switch says.
local status = pcall(require, "machine_status_svc") and MachineStatus() or nil
local function why(city)
    local reason = weather:GetFailureReason(city)
    if reason == FetchFailure_NoDataConnection and status and not status.FlightModeOff.Value then
        return {"Flight mode is on", "flight mode"}
    end
    return WHY[reason] or WHY[FetchFailure_None]
end

-- The city whose fetch failed, while the failure is shown: when the phone's
-- radios or data link change (the cause of a failure going, flight mode off,
-- data on, roaming over) it is fetched again and the reason shown goes.
local failedCode = nil

-- The list takes the page down to its foot while no forecast is there; with
-- one it ends above it, and a tap on the forecast is outside the list (its rows
-- hidden under the forecast take none).
local function fitList()
    if not WeatherList then return end
    local height = chosen and FIGURES.LIST_SHORT or FIGURES.LIST_TALL
    if WeatherList:GetViewport().y == height then return end
    WeatherList.Viewport:SetY(height)
    trace("weather: list height " .. height)
end

-- While the server is what failed (not reached, an error, a reply it could not
-- read), the city is fetched again quietly, first after a short wait and then
-- after twice the last, up to a minute: the reason goes once the server answers.
-- Nothing is asked while no failure shows.
local RETRY_FIRST, RETRY_MOST = 2, 60
local SERVER_SIDE = {[FetchFailure_None] = true, [FetchFailure_ServerNotReached] = true,
                     [FetchFailure_ServerError] = true, [FetchFailure_UnusableReply] = true}
local retry = nil
-- A fetch is on; the phone's connection changed while it was (its answer may
-- be of the connection as it was).
local fetching, changedMeanwhile = false, false
local function stopRetry()
    if retry then retry:Stop() end
    retry = nil
end

-- `waited`: the seconds waited before this quiet try; nil when the person chose the city.
local function choose(code, waited)
    stopRetry()
    failedCode = nil
    chosen = weather:GetCityFromCode(code)
    fitList()
    local name = chosen.cityName
    trace("weather: chose " .. name .. " " .. code .. (waited and (" again after " .. waited .. " s") or ""))
    set(WeatherCity, name)
    local kept = showForecast(weather:GetForecast(chosen)) > 0
    if not waited then say("Fetching the forecast for " .. name .. "…") end
    fetching, changedMeanwhile = true, false
    weather:BeginGetForecast(chosen, true, function(failed, city)
        -- An answer for a city chosen before is no longer wanted.
        if not chosen or city.accuweatherCode ~= chosen.accuweatherCode then return end
        fetching = false
        if failed and changedMeanwhile then
            trace("weather: the phone's connection changed during the fetch, fetching again")
            choose(city.accuweatherCode)
            return
        end
        if failed then
            failedCode = city.accuweatherCode
            local reason = why(city)
            say(reason[1] .. (kept and "; last forecast shown" or ""), true)
            trace("weather: failed " .. name .. (kept and ", kept forecast shown" or "") .. " (" .. reason[2] .. ")")
            -- No data connection with flight mode off and data on is the link
            -- still coming up: asked again as the server's failures are.
            local reasonCode = weather:GetFailureReason(city)
            local switchesOn = status and status.FlightModeOff.Value and not status.DataRadioOn.Value
            if SERVER_SIDE[reasonCode] or (reasonCode == FetchFailure_NoDataConnection and switchesOn) then
                local wait = math.max(RETRY_FIRST, math.min(RETRY_MOST, (waited or 0) * 2))
                local again = timer(wait)
                retry = again
                again.OnElapsed:connect(function()
                    again:Stop()
                    if retry ~= again or not failedCode then return end
                    retry = nil
                    choose(failedCode, wait)
                end)
            end
        else
            say("")
            showForecast(weather:GetForecast(chosen))
        end
    end)
end

-- Each row's clip calls this when it loads: a country, or a city with its state.
function ShowWeatherRow(row)
    local record = generator and generator:GetDataForItem(row._parent)
    if not record then return end
    local isCity = country ~= nil
    local name = isCity and record.cityName or record.country
    local code = record.accuweatherCode
    set(findNode(row, "WeatherRowName"), name)
    set(findNode(row, "WeatherRowNote"), isCity and record.state or "")
    local index = -1
    for i = 0, result:GetCount() - 1 do
        if swig_equals(result:GetItem(i), record) then index = i; break end
    end
    trace("weather: row " .. index .. " " .. name)
    local bar = findNode(row, "WeatherRowBar")
    if bar and scroller then
        scroller:OnTap(bar, function()
            if isCity then
                choose(code)
            else
                trace("weather: country " .. name)
                country, query = name, ""
                refresh()
            end
        end)
    end
end

-- A switch thrown writes its values one after another (flight mode off: the
-- wireless power, then each radio): the page asks again once they have
-- settled, not at the first, when the link may not be up yet.
local SETTLE = 0.5
local settling = nil
local function causeChanged()
    if fetching then changedMeanwhile = true end
    if not failedCode then return end
    if settling then settling:Stop() end
    local settled = timer(SETTLE)
    settling = settled
    settled.OnElapsed:connect(function()
        settled:Stop()
        if settling ~= settled then return end
        settling = nil
        if not failedCode then return end
        trace("weather: the phone's connection changed, fetching again")
        choose(failedCode)
    end)
end
if status then
    for _, value in ipairs({status.FlightModeOff, status.DataRadioOn, status.ConnectedNetwork}) do
        value.OnValueChanged:connect(causeChanged)
    end
end

-- A letter jumps to the first country (or city) with it; while a search is typed
-- it starts the search again with that letter.
for i = 0, 25 do
    local letter = string.char(65 + i)
    local node = _G["WeatherLetter" .. letter]
    if node then
        node.onRelease:connect(function()
            trace("weather: letter " .. letter)
            if query ~= "" then
                query = letter
                refresh()
                return
            end
            local index = country and weather:GetCityLetterIndex(i) or weather:GetCountryLetterIndex(i)
            if layout and result and index < result:GetCount() then
                layout:JumpToIndex(index, ListAlignment_Top, ListAlignmentOptions_Snap)
                trace("weather: jumped to " .. index)
            end
        end)
    end
end

-- Letters typed search; Backspace takes the last one back.
local function typed(key)
    local code = key.Code
    if code >= 65 and code <= 90 then
        -- The letter as typed ("zur" stays "zur"); a key without one is lower case.
        local char = key.Char
        if not (char and char:match("^%a$")) then char = string.char(code + 32) end
        query = query .. char
    elseif code == KeyCode_Space and query ~= "" then
        query = query .. " "
    elseif code == KeyCode_Backspace and query ~= "" then
        query = string.sub(query, 1, -2)
    else
        return
    end
    trace("weather: query " .. query)
    refresh()
end
Keyboard.onKeyDown:connect(typed)

-- Back leaves a country's cities for the countries, else the page.
if application then
    application:SetLeftSoftkey(Softkey("Back", function()
        if country then
            country, query = nil, ""
            refresh()
        else
            back()
        end
    end))
    application:SetRightSoftkey(Softkey("Home", function() navigation:NavigateHome() end))
end
request.NavigateOutTo:connect(function()
    Keyboard.onKeyDown:disconnect(typed)
    stopRetry()
    weather:CancelAllRequests()
end)

showForecast(nil)
fitList()
refresh()
trace("weather: page script ran")

-- Keys: what a finger taps here, line by line, for the arrows and Return. The
-- list is where the keys start, and a search typed puts them on its first match,
-- so that Return opens it.
do
    local letters = {{}, {}}
    for i = 0, 25 do
        local line = letters[i < 13 and 1 or 2]
        line[#line + 1] = _G["WeatherLetter" .. string.char(65 + i)]
    end
    local keys = require("focus").Attach(request.NavigateOutTo, {letters[1], letters[2], WeatherList})
    keys:Focus(WeatherList)
    -- The list is made again by a search: its first row takes the focus as soon
    -- as it is made (the list itself holds it meanwhile), so that Return opens it.
    local waiting = nil
    local function stopWaiting()
        if waiting then waiting:Stop() waiting = nil end
    end
    local function searched(key)
        local code = key.Code
        if (code >= 65 and code <= 90) or code == KeyCode_Backspace or code == KeyCode_Space then
            keys:Focus(WeatherList)
            stopWaiting()
            local tries = 0
            waiting = timer(1 / 30)
            waiting.OnElapsed:connect(function()
                tries = tries + 1
                if WeatherList:FocusItems() or tries > 60 then stopWaiting() end
            end)
        end
    end
    Keyboard.onKeyDown:connect(searched)
    request.NavigateOutTo:connect(function()
        Keyboard.onKeyDown:disconnect(searched)
        stopWaiting()
    end)
end
