-- The short date of a local time, taken from `texts` (kept by day) when it is
-- there, else formatted and kept: a list's rows share a few days.
local function keptShortDate(texts, time)
    local date = (time.Year * 100 + time.Month) * 100 + time.Day
    local text = texts[date]
    if not text then
        text = time:GetDateString(DateFormatOptions_UseShortDate)
        texts[date] = text
    end
    return text
end
