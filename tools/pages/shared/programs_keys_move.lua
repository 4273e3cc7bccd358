-- Programs: a launcher tile the keys pick up, carry and put down (included by
-- programs.lua, after the finger's drag, whose slots and marks it shares).
-- The keys move a tile as a finger does: Return held on a launcher tile for as
-- long as a long press picks it up (one that keeps its place says so), the
-- arrows carry it from slot to slot, Return puts it down there (the entries
-- between shift, as a finger's drop has them) and Back or Escape puts it back.
-- While held, the tile stands over the slot it would drop into, a little
-- lifted, with the keys' focus; put down, the focus is on it in its place.
local LIFT = 8
local keyHeld = nil -- the tile the keys hold: its positions from and to, its tile and name

local function showKeyHeld()
    local x, y = slotAt(keyHeld.to)
    showAt(ProgramsHeld, x + LIFT, y + LIFT)
    markDrop(keyHeld.from, keyHeld.to)
    if focusKeys then focusKeys:Look() end
end

-- The grid scrolls to show the whole slot of a position.
local function keepInView(position)
    local row = math.floor(position / COLUMNS)
    local top = row * TILE_H - layout:GetScrollOffset().y
    if top < 0 then
        scroller:JumpTo(row * COLUMNS)
    elseif top + TILE_H > GRID_H then
        scroller:JumpTo(math.max(0, row - math.max(1, math.floor(GRID_H / TILE_H)) + 1) * COLUMNS)
    end
end

-- Puts the held tile down where it is over (`where` false: back in its place).
local function putDown(where)
    local holding = keyHeld
    if not holding then return end
    keyHeld = nil
    if ProgramsHeld then ProgramsHeld:SetVisible(false) end
    if ProgramsDrop then ProgramsDrop:SetVisible(false) end
    -- The grid may have been made again meanwhile: the tile is gone with it.
    pcall(inSlot, holding.tile, true)
    local moving = where and holding.to ~= holding.from
    if moving then
        -- The grid is made again for the new order: the tile loading at its new
        -- place takes the focus.
        focusAfter = holding.to
        moving = move(holding.from, holding.to)
    else
        say("")
    end
    if not moving then
        focusAfter = nil
        trace("programs: keys put " .. holding.name .. " back")
        local found, back = pcall(findNode, holding.tile, "ProgramBack")
        if found and back and focusKeys then pcall(focusKeys.Focus, focusKeys, back) end
    end
    if ProgramsHeldBack then ProgramsHeldBack.Focusable = false end
end
putBack = function()
    if not keyHeld then return false end
    putDown(false)
    return true
end

holdByKeys = function(node)
    if keyHeld or held then return end
    local item = generator and generator:GetDataForItem(node)
    if not item then return end
    -- Nothing moves in the start menu: held as a finger holds it, a tap.
    if showing ~= "launcher" then
        launch(item)
        return
    end
    local name = item:GetName()
    if item.ReadOnly then
        say(name .. " stays in its place")
        trace("programs: " .. name .. " is read only")
        return
    end
    local found, position = pcall(generator.GetIndexForItem, generator, node)
    if not (found and ProgramsHeldBack) then return end
    keyHeld = {from = position, to = position, tile = node:GetClip(), name = name}
    lift(keyHeld.tile, item)
    showKeyHeld()
    ProgramsHeldBack.Focusable = true
    if not ProgramsHeldBack:Focus() then
        putDown(false)
        return
    end
    say("Moving " .. name .. ": the arrows carry it, Return puts it down", true)
    trace("programs: keys hold " .. name .. " at " .. position)
end

-- The arrows carry the held tile a slot along or a line up or down (down onto a
-- shorter last line, to its last slot).
local function carry(code)
    local count = generator:GetCount()
    local to = keyHeld.to
    if code == KeyCode_Left then
        to = to - 1
    elseif code == KeyCode_Right then
        to = to + 1
    elseif code == KeyCode_Up then
        to = to - COLUMNS
    elseif to + COLUMNS < count then
        to = to + COLUMNS
    elseif math.floor(to / COLUMNS) < math.floor((count - 1) / COLUMNS) then
        to = count - 1
    end
    if to < 0 or to >= count or to == keyHeld.to then return end
    keyHeld.to = to
    keepInView(to)
    trace("programs: keys carry " .. keyHeld.name .. " to " .. to)
    showKeyHeld()
end

if ProgramsHeldBack then
    require("focus").Track(ProgramsHeldBack)
    -- The held tile has every key while it is held.
    ProgramsHeldBack.onKeyDown:connect(function(sender, pressed, handled)
        if not keyHeld then return end
        handled.value = true
        local code = pressed.Code
        if code == KeyCode_Return then
            if not pressed.Repeat then putDown(true) end
        elseif code == KeyCode_Escape then
            putDown(false)
        elseif code == KeyCode_Left or code == KeyCode_Right or code == KeyCode_Up or code == KeyCode_Down then
            carry(code)
        end
    end)
end
-- A finger that comes down puts a tile the keys hold back.
local function touched() putDown(false) end
Mouse.onDown:connect(touched)
request.NavigateOutTo:connect(function()
    Mouse.onDown:disconnect(touched)
    keyHeld = nil
end)
