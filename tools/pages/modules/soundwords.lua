-- The phone's sound settings in a person's words, for the pages that show them:
-- the profile by its name, a volume in fifths (off, then 20 to 100 percent).
--
--   local words = require("soundwords")
--   words.Profile(status.ActiveProfile.Value)   -- "Silent"
--   words.Volume(status.RingVolume.Value)       -- "80%" (the device keeps it as 79)
local M = {}

-- The profiles in their order as the device numbers them, from 0.
M.PROFILES = {"Normal", "Silent", "Vibrate", "Automatic"}

function M.Profile(value)
    return M.PROFILES[value + 1] or "Normal"
end

-- The nearest fifth, 0 to 5: the device keeps a volume a little under what was set.
function M.Level(percent)
    return math.max(0, math.min(5, math.floor((percent + 10) / 20)))
end

function M.Volume(percent)
    local level = M.Level(percent)
    return level == 0 and "Off" or (level * 20) .. "%"
end

return M
