-- Programs: a launcher tile a finger drags to another slot (included by
-- programs.lua, whose grid, layout and launcher entries it moves).
-- The page point of a grid position's slot, as the grid stands now.
local function slotAt(position)
    return GRID_LEFT + (position % COLUMNS) * TILE_W,
           GRID_TOP + math.floor(position / COLUMNS) * TILE_H - layout:GetScrollOffset().y
end

local function showAt(node, x, y)
    if not node then return end
    node.Position:Set(Vector3(x, -y, 0))
    node:SetVisible(true)
end

-- The mark on the slot a tile held from `from` would drop into at `to` (none
-- over no tile, over its own slot or over one that keeps its place).
local function markDrop(from, to)
    local target = to ~= nil and to ~= from and shown and shown:GetItem(to)
    if target and not target.ReadOnly then
        showAt(ProgramsDrop, slotAt(to))
    elseif ProgramsDrop then
        ProgramsDrop:SetVisible(false)
    end
end

-- The held tile under the finger, and the mark where it would drop.
local function follow()
    local x, y = slotAt(dragged)
    showAt(ProgramsHeld, x + Mouse.x - pressX, y + Mouse.y - pressY)
    markDrop(dragged, positionAt(Mouse.x, Mouse.y))
end

-- Shows or hides the parts of a tile in its slot.
local function inSlot(tile, shown)
    for _, name in ipairs({"ProgramBack", "ProgramIcon", "ProgramName", "ProgramFixed"}) do
        local part = findNode(tile, name)
        if part then part:SetVisible(shown) end
    end
end

-- The tile leaves its slot; the held tile above the grid shows its entry.
local function lift(tile, item)
    inSlot(tile, false)
    if ProgramsHeldName then ProgramsHeldName:SetString(item:GetName()) end
    local image = item:GetIcon()
    if ProgramsHeldIcon and image then
        ProgramsHeldIcon:SetColor(Color(255, 255, 255))
        ProgramsHeldIcon:SetTexture(image)
    elseif ProgramsHeldIcon then
        ProgramsHeldIcon:SetColor(Color(200, 208, 212))
    end
end

-- Picks the pressed tile up: the grid lets go of the finger and stays put, the
-- tile leaves its slot and is drawn above the others.
local function pickUp()
    local item = generator and generator:GetDataForItem(pressed._parent)
    if not item then return end
    held = true
    scroller:LetGo()
    lift(pressed, item)
    trace("programs: holding " .. item:GetName())
    follow()
end

-- A finger that goes sideways from a tile picks it up; one that goes up or down
-- scrolls the grid, unless the grid has nowhere to scroll.
Mouse.onMove:connect(function()
    if held then
        follow()
    elseif pressed and dragged ~= nil and moved() then
        local fits = math.ceil(generator:GetCount() / COLUMNS) * TILE_H <= GRID_H
        if math.abs(Mouse.x - pressX) > math.abs(Mouse.y - pressY) or fits then
            pickUp()
        else
            pressed = nil
        end
    end
end)

-- Let go over another tile, the held entry moves there; else it goes back.
Mouse.onUp:connect(function()
    local from, tile, wasHeld = dragged, pressed, held
    dragged, pressed, held = nil, nil, false
    if not wasHeld then return end
    if ProgramsHeld then ProgramsHeld:SetVisible(false) end
    if ProgramsDrop then ProgramsDrop:SetVisible(false) end
    if tile then inSlot(tile, true) end
    if showing ~= "launcher" then return end
    local to = positionAt(Mouse.x, Mouse.y)
    if to ~= nil and to ~= from then move(from, to) end
end)
