--@include people_helpers.lua

local function hex(text)
    return (text:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end
local function unhex(digits)
    if not digits or digits:find("[^%x]") or #digits % 2 == 1 then return "" end
    return (digits:gsub("%x%x", function(pair) return string.char(tonumber(pair, 16)) end))
end
local function parameter(name)
    return request.URL.Parameters:GetParameter(name)
end

-- When it arrived: its time today, else with its day.
local function arrived(time)
    if not time or not time.IsValid then return "" end
    local local_ = time:ToLocal()
    local clock = local_:GetTimeString(TimeFormatOptions_Default)
    if local_:IsToday() then return clock end
    return local_:GetDateString(DateFormatOptions_UseShortDate) .. " " .. clock
end

local function open(url)
    trace("messaging: open " .. url)
    navigation:Navigate(URL(url))
end
