-- Home's Sounds tile says what the phone's sounds are now: the profile and the
-- ring volume, live.
if pcall(require, "machine_status_svc") then
    local words = require("soundwords")
    local sounds = MachineStatus()
    local function showSounds()
        local text = words.Profile(sounds.ActiveProfile.Value) .. " · ring " ..
                     string.lower(words.Volume(sounds.RingVolume.Value))
        if HomeSoundsNote then HomeSoundsNote:SetString(text) end
        trace("home: sounds " .. text)
    end
    sounds.ActiveProfile.OnValueChanged:connect(showSounds)
    sounds.RingVolume.OnValueChanged:connect(showSounds)
    showSounds()
end
