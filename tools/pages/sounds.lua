local request = _request
local application = _application
local navigation = application and application.Navigation

request.NavigateInFrom:connect(function(direction)
    trace("sounds: navigate in from " .. direction)
    request:NavigateComplete()
end)
request.NavigateOutTo:connect(function(direction)
    trace("sounds: navigate out to " .. direction)
    request:NavigateComplete()
end)

-- Back, or home when there is nothing to go back to (a page opened from outside).
local function back()
    if not navigation:NavigateBack() then navigation:NavigateHome() end
end
--@include back_and_home.lua
-- Sounds: the phone's sound profile, ring volume, ring tone and event sounds as
-- the device keeps them, live.
local PROFILES = {[0] = "Normal", [1] = "Silent", [2] = "Vibrate", [3] = "Automatic"}

if pcall(require, "machine_status_svc") then
    local status = MachineStatus()
    local function show(name, value, describe)
        local function draw()
            local text = describe(value.Value)
            local node = _G["Sounds" .. name]
            if node then node:SetString(text) end
            trace("sounds: " .. name .. " " .. text)
        end
        value.OnValueChanged:connect(draw)
        draw()
    end
    show("Profile", status.ActiveProfile, function(profile) return PROFILES[profile] or "Normal" end)
    show("Ring", status.RingVolume, function(volume) return volume .. "%" end)
    -- The tone's file name without its folder and kind.
    show("Tone", status.CurrentRingtonePath, function(path)
        local name = path:match("([^\\/]+)$") or ""
        name = name:gsub("%.%w+$", "")
        return name ~= "" and name or "None"
    end)
    show("Events", status.EventSoundsOn, function(on) return on and "On" or "Off" end)
end
