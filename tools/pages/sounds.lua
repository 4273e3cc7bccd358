--@include page_opening.lua
completeNavigation("sounds")
--@include back_and_home.lua
-- Sounds: the phone's sound profile, volumes, ring tone and event sounds as the
-- device keeps them, live, and set here. Each row shows its value in words and
-- its choices, the chosen one marked; a tap on a choice sets it, and so do the
-- keys: up and down go from row to row, left and right step the row's choice,
-- Enter plays the ring tone. A ring tone chosen is played once to be heard.
local CHOSEN, OFFERED = Color(200, 120, 40), Color(96, 132, 140)
local FOCUSED, PLAIN = Color(206, 236, 240), Color(255, 255, 255)

local function show(node, text)
    if node then node:SetString(text) end
end

local function say(text)
    show(SoundsStatus, text)
    if text ~= "" then trace("sounds: says " .. text) end
end

if not pcall(require, "machine_status_svc") then
    say("The sound settings are not available")
    trace("sounds: no service")
    return
end

local status = MachineStatus()
local tones = RingToneManager()

local words = require("soundwords")

-- A volume is offered in fifths: off, then 20 to 100 percent.
local function volumeRow(key, what, value)
    local choices = {}
    for level = 0, 5 do choices[#choices + 1] = {label = words.Volume(level * 20), value = level * 20} end
    return {
        key = key,
        what = what,
        choices = choices,
        chosen = function() return words.Level(value.Value) + 1 end,
        describe = function(index) return choices[index].label end,
        write = function(choice) value.Value = choice.value end,
        watch = {value},
    }
end

-- The profiles as the device numbers them, from 0.
local PROFILES = {}
for index, name in ipairs(words.PROFILES) do PROFILES[index] = {label = name, value = index - 1} end

-- The ring tones the phone offers, by file; the current one is the phone
-- line's, which stays chosen while the profile keeps the phone silent.
local toneChoices = {}
local all = tones:GetAllRingtones()
for i = 0, all:GetCount() - 1 do
    local tone = all:GetItem(i)
    toneChoices[#toneChoices + 1] = {label = tone.DisplayName, tone = tone}
end

local rows = {
    {
        key = "Profile",
        what = "profile",
        choices = PROFILES,
        chosen = function()
            local profile = status.ActiveProfile.Value
            return PROFILES[profile + 1] and profile + 1 or 1
        end,
        describe = function() return words.Profile(status.ActiveProfile.Value) end,
        write = function(choice) status.ActiveProfile.Value = choice.value end,
        watch = {status.ActiveProfile},
    },
    volumeRow("Volume", "volume", status.SystemVolume),
    volumeRow("Ring", "ring volume", status.RingVolume),
    {
        key = "Tone",
        what = "ring tone",
        choices = toneChoices,
        first = 1,
        chosen = function()
            local path = string.lower(tones:GetCurrentRingtone().FilePath)
            for index, choice in ipairs(toneChoices) do
                if string.lower(choice.tone.FilePath) == path then return index end
            end
            return nil
        end,
        describe = function()
            local name = tones:GetCurrentRingtone().DisplayName
            return name ~= "" and name or "None"
        end,
        write = function(choice)
            tones:SetCurrentRingtone(choice.tone)
            tones:PlayRingtone(choice.tone)
        end,
        -- A file that can never ring (a FIFO, a link out of the device, one far
        -- too large) is refused by name and with the reason.
        refused = function(why) return string.match(tostring(why), "SetCurrentRingtone: (.+)$") end,
        watch = {status.CurrentRingtonePath},
    },
    {
        key = "Events",
        what = "event sounds",
        choices = {{label = "On", value = true}, {label = "Off", value = false}},
        chosen = function() return status.EventSoundsOn.Value and 1 or 2 end,
        describe = function(index) return index == 1 and "On" or "Off" end,
        write = function(choice) status.EventSoundsOn.Value = choice.value end,
        watch = {status.EventSoundsOn},
    },
}

local function node(row, name)
    return _G["Sounds" .. row.key .. name]
end

-- How many choices the row shows at once (its buttons in the movie).
local function slots(row)
    return row.key == "Tone" and FIGURES.TONE_SLOTS or #row.choices
end

-- `browsing`: the row's arrows move its choices; else the chosen one is shown.
local function draw(row, browsing)
    local chosen = row.chosen()
    local count = slots(row)
    local first = row.first or 1
    if chosen and row.first and not browsing then
        if chosen < first then first = chosen end
        if chosen > first + count - 1 then first = chosen - count + 1 end
        row.first = first
    end
    for slot = 1, count do
        local choice = row.choices[first + slot - 1]
        local button, label = node(row, "Choice" .. (slot - 1)), node(row, "Choice" .. (slot - 1) .. "Label")
        if button then
            button:SetVisible(choice ~= nil)
            button:SetColor(first + slot - 1 == chosen and CHOSEN or OFFERED)
        end
        if label then
            label:SetVisible(choice ~= nil)
            show(label, choice and choice.label or "")
        end
    end
    if row.first then
        local more = #row.choices > count
        for _, name in ipairs({"Earlier", "Later"}) do
            local arrow, label = node(row, name), node(row, name .. "Label")
            if arrow then arrow:SetVisible(more) end
            if label then label:SetVisible(more) end
        end
    end
    local text = row.describe(chosen)
    show(node(row, ""), text)
    trace("sounds: " .. row.key .. " " .. text)
end

local focus = 1
local function focusOn(index)
    focus = math.max(1, math.min(#rows, index))
    for i, row in ipairs(rows) do
        local bar = node(row, "Bar")
        if bar then bar:SetColor(i == focus and FOCUSED or PLAIN) end
    end
    -- The row the arrows are on has the movie's focus, and with it the mark
    -- every page draws round what has the keys (tools/pages/modules/focus.lua).
    local bar = node(rows[focus], "Bar")
    if bar then
        bar.Focusable = true
        require("focus").Track(bar)
        bar:Focus()
    end
end

local function choose(index, choice)
    local row = rows[index]
    if not choice then return end
    focusOn(index)
    trace("sounds: choose " .. row.key .. " " .. choice.label)
    local ok, why = pcall(row.write, choice)
    if ok then
        say("")
    else
        trace("sounds: could not set " .. row.key .. ": " .. tostring(why))
        say(row.refused and row.refused(why) or "The " .. row.what .. " could not be set")
    end
    -- Every row: a volume set above nothing brings the sounds back, and with
    -- them the Normal profile.
    for _, each in ipairs(rows) do draw(each) end
end

-- The device's own changes (and this page's, when the registry tells of them).
local watched = {}
for _, row in ipairs(rows) do
    for _, value in ipairs(row.watch) do
        local function redraw() draw(row) end
        value.OnValueChanged:connect(redraw)
        watched[#watched + 1] = {value, redraw}
    end
end

for index, row in ipairs(rows) do
    for slot = 1, slots(row) do
        local button = node(row, "Choice" .. (slot - 1))
        if button then
            button.onRelease:connect(function()
                choose(index, row.choices[(row.first or 1) + slot - 1])
            end)
        end
    end
    if row.first then
        for step, name in pairs({[-1] = "Earlier", [1] = "Later"}) do
            local arrow = node(row, name)
            if arrow then
                arrow.onRelease:connect(function()
                    focusOn(index)
                    row.first = math.max(1, math.min(#row.choices - slots(row) + 1, row.first + step))
                    draw(row, true)
                end)
            end
        end
    end
    draw(row)
end
focusOn(1)

local function key(pressed)
    local code = pressed.Code
    local row = rows[focus]
    if code == KeyCode_Up then
        focusOn(focus - 1)
    elseif code == KeyCode_Down then
        focusOn(focus + 1)
    elseif code == KeyCode_Left or code == KeyCode_Right then
        local step = code == KeyCode_Left and -1 or 1
        local chosen = row.chosen() or 0
        choose(focus, row.choices[math.max(1, math.min(#row.choices, chosen + step))])
    elseif code == KeyCode_Return and row.key == "Tone" then
        local chosen = row.chosen()
        if chosen then tones:PlayRingtone(row.choices[chosen].tone) end
    end
end
Keyboard.onKeyDown:connect(key)

request.NavigateOutTo:connect(function()
    Keyboard.onKeyDown:disconnect(key)
    for _, pair in ipairs(watched) do pair[1].OnValueChanged:disconnect(pair[2]) end
    tones:StopPlayingRingtone()
end)

-- Keys: the rows' own (above), with the mark every page draws.
require("focus").Attach(request.NavigateOutTo, {})
