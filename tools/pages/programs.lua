--@include page_opening.lua
completeNavigation("programs")

-- Back: a tile the keys hold goes back to its place, else as every page goes back.
local putBack = function() return false end
local backFromPage = back
local function back()
    if putBack() then return end
    backFromPage()
end
--@include back_and_home.lua
--@include people_helpers.lua
--@include long_press.lua
-- Programs: the shell's launcher list as tiles with their icons, or the start
-- menu's shortcuts; a tap starts the program (a failure is said on the page, with
-- why), a drag from one tile onto another moves it there, and the order is kept.
-- The strip above shows the shell's own pages, sideways; a tap switches to that
-- page. A failure reads in red, a program that started in green.
local function say(text, good)
    if not ProgramsStatus then return end
    ProgramsStatus:SetColor(good and Color(30, 140, 64) or Color(160, 40, 36))
    ProgramsStatus:SetString(text)
end

if not (ProgramsGrid and pcall(require, "launcher_svc")) then
    say("The programs are not available")
    trace("programs: no service")
    return
end

-- The page each tile of the strip opens, in the strip's order.
local PAGE_TARGETS = FIGURES.PAGE_TARGETS
local movie = ProgramsGrid:GetMovie()
local scroll = require("listscroll")
local TILE_W, TILE_H = FIGURES.TILE_W, FIGURES.TILE_H
local GRID_LEFT, GRID_TOP, GRID_H = FIGURES.GRID_LEFT, FIGURES.GRID_TOP, FIGURES.GRID_H
local COLUMNS = math.max(1, math.floor(448 / TILE_W))

local launcher = CompositeManager_Instance()
local folders = ProgramFolderManager_Instance()
local showing = "launcher"
local generator = nil
local shown = nil  -- the collection the grid shows
local layout = TileLayout()
layout:SetItemSize(TILE_W, TILE_H, 0)
local scroller = scroll.Attach(ProgramsGrid, layout, request.NavigateOutTo)
ProgramsGrid:SetLayout(layout)

-- The tile under the finger now, as a position of the grid; nil outside it.
local function positionAt(x, y)
    local column = math.floor((x - GRID_LEFT) / TILE_W)
    local row = math.floor((y - GRID_TOP + layout:GetScrollOffset().y) / TILE_H)
    if x < GRID_LEFT or column >= COLUMNS or y < GRID_TOP or row < 0 then return nil end
    local position = row * COLUMNS + column
    if not generator or position >= generator:GetCount() then return nil end
    return position
end

local dragged = nil  -- the position of the launcher entry under a finger that went down
local pressed = nil  -- its tile, while the finger is down on it
local held = false  -- the tile was picked up: it follows the finger above the grid
local pressX, pressY = 0, 0

-- Whether the finger went further than a tap's wobble since it came down.
local function moved()
    return math.abs(Mouse.x - pressX) > 8 or math.abs(Mouse.y - pressY) > 8
end

-- Moves the entry at one position to another: the entries between shift by one
-- slot, each written back to its source. Whether it moved.
local function move(from, to)
    local items = launcher:GetLaunchItems()
    local count = items:GetCount()
    local entries = {}
    for i = 0, count - 1 do
        local item = items:GetItem(i)
        entries[#entries + 1] = {name = item:GetName(), path = item:GetPath(), icon = item:GetIconPath(),
                                 slot = item:GetIndex(), readOnly = item.ReadOnly}
    end
    for _, position in ipairs({from, to}) do
        if entries[position + 1].readOnly then
            say(entries[position + 1].name .. " stays in its place")
            trace("programs: " .. entries[position + 1].name .. " is read only")
            return false
        end
    end
    local slots = {}
    for i, entry in ipairs(entries) do slots[i] = entry.slot end
    local moving = table.remove(entries, from + 1)
    table.insert(entries, to + 1, moving)
    for i, entry in ipairs(entries) do
        if entry.slot ~= slots[i] and not entry.readOnly then
            local changed = CompositeItem()
            changed:SetName(entry.name)
            changed:SetPath(entry.path)
            changed:SetIconPath(entry.icon)
            changed:SetIndex(slots[i])
            if not launcher:Update(changed) then say("Could not keep the new order") end
        end
    end
    trace("programs: moved " .. moving.name .. " from " .. from .. " to " .. to)
    -- The read rebuilds the grid: its collection is a view of the list just read.
    launcher:GetLaunchItems()
    say("")
    return true
end

-- The start menu's Settings are the shell's own: their page opens rather than a
-- settings program this phone does not have.
local OWN_PAGES = {Settings = "Trelin://settings\\display.page"}

local function launch(item)
    local name = item:GetName()
    local page = showing ~= "launcher" and OWN_PAGES[name]
    if page and navigation then
        trace("programs: " .. name .. " opens " .. page)
        navigation:Navigate(URL(page))
        return
    end
    if item:Launch() then
        trace("programs: started " .. name)
        say("Started " .. name, true)
    else
        local why = item:GetLaunchFailure()
        trace("programs: could not start " .. name .. ": " .. why)
        say("Could not start " .. name .. (why ~= "" and (": " .. why) or ""))
    end
end

-- The keys' way of moving a tile (below): Return held on a tile picks it up.
local holdByKeys = function() end
local focusAfter = nil -- the position whose tile takes the focus as it loads
local focusKeys = nil  -- the page's keys (at the end)

-- Each tile's clip calls this when it loads: its entry's name and icon.
function ShowProgramTile(tile)
    local item = generator and generator:GetDataForItem(tile._parent)
    if not item then return end
    local name = item:GetName()
    local label = findNode(tile, "ProgramName")
    if label then label:SetString(name) end
    local icon = findNode(tile, "ProgramIcon")
    local image = item:GetIcon()
    if icon and image then
        icon:SetColor(Color(255, 255, 255))
        icon:SetTexture(image)
    end
    trace("programs: tile " .. name .. (image and " (icon)" or " (no icon)"))
    local back = findNode(tile, "ProgramBack")
    if not back then return end
    -- A launcher entry that keeps its place is greyed and says so.
    local fixed = showing == "launcher" and item.ReadOnly
    if fixed then back:SetColor(Color(214, 220, 224)) end
    local mark = findNode(tile, "ProgramFixed")
    if mark then mark:SetString(fixed and "Fixed" or "") end
    back.onPress:connect(function()
        pressX, pressY = Mouse.x, Mouse.y
        held, pressed, dragged = false, nil, nil
        if showing ~= "launcher" then return end
        local current = generator and generator:GetDataForItem(tile._parent)
        if current and not current.ReadOnly then
            dragged, pressed = positionAt(Mouse.x, Mouse.y), tile
        end
        trace("programs: pressed " .. tostring(dragged) .. " at " .. Mouse.x .. "," .. Mouse.y)
    end)
    scroller:OnTap(back, function()
        -- A finger that went sideways moved a tile rather than tapped it; a tile
        -- scrolled out of the grid (under the strip) is not there to tap. Return
        -- taps the focused tile wherever the pointer is.
        local byKey = require("focus").keyTap
        if not byKey and (moved() or Mouse.y < GRID_TOP or Mouse.y >= GRID_TOP + GRID_H) then return end
        local current = generator and generator:GetDataForItem(tile._parent)
        if current then launch(current) end
    end)
    -- Return held as long as a long press picks the tile up (below).
    scroller:OnHold(back, function(node) holdByKeys(node) end, LONG_PRESS)
    -- The tile the keys put down, in its new place: the focus is on it.
    if focusAfter and select(2, pcall(generator.GetIndexForItem, generator, tile._parent)) == focusAfter then
        focusAfter = nil
        trace("programs: focus on " .. name .. " at its new place")
        if focusKeys then focusKeys:Focus(back) end
    end
end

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

local function show(which)
    putDown(false)
    focusAfter = nil
    showing = which
    -- The tab of the list shown is lit, the other dimmed.
    if ProgramsShowList then
        ProgramsShowList:SetColor(which == "launcher" and Color(30, 128, 110) or Color(96, 110, 130))
    end
    if ProgramsShowFolders then
        ProgramsShowFolders:SetColor(which == "launcher" and Color(96, 110, 130) or Color(30, 128, 110))
    end
    local collection
    if which == "launcher" then
        collection = launcher:GetLaunchItems()
        generator = CompositeLibraryGenerator(collection, movie, "pages", FIGURES.PROGRAM_TILE)
    else
        collection = folders:GetLaunchItems()
        generator = ProgramFolderLibraryGenerator(collection, movie, "pages", FIGURES.PROGRAM_TILE)
    end
    generator.RecycleItems = false
    shown = collection
    scroller:Top()
    ProgramsGrid:SetGenerator(generator)
    trace("programs: " .. which .. " with " .. collection:GetCount() .. " programs")
    local names = {}
    for i = 0, collection:GetCount() - 1 do names[#names + 1] = collection:GetItem(i):GetName() end
    trace("programs: " .. which .. " order " .. table.concat(names, ", "))
    if collection:GetCount() == 0 then say("There are no programs here") else say("") end
end

if ProgramsShowList then ProgramsShowList.onRelease:connect(function() show("launcher") end) end
if ProgramsShowFolders then ProgramsShowFolders.onRelease:connect(function() show("folders") end) end
show("launcher")

-- The shell's own pages, each with its preview.
if ProgramsPages then
    local pages = TrelinManager_Instance():GetLaunchItems()
    if pages then
        local strip = TrelinLibraryGenerator(pages, movie, "pages", FIGURES.PAGE_TILE)
        strip.RecycleItems = false
        -- The strip runs sideways on a grid of one column: each of the grid's
        -- rows stands for a slot of the strip, ROW units deep, and is placed
        -- SCALE pixels across for each unit. Slots are as deep as the view
        -- shows of them, so the grid's ends, its glide and the rows it makes
        -- are the strip's. A drag sideways moves it, a flick carries it on, and
        -- it comes to rest with a whole tile at its left edge (or its last tile
        -- whole at the right); the place is kept for Back, as lists keep theirs.
        local SLOT, VIEW_W = FIGURES.STRIP_SLOT, FIGURES.STRIP_W
        local ROW = FIGURES.STRIP_H * SLOT / VIEW_W
        local SCALE = SLOT / ROW
        local stripLayout = PathLayout()
        stripLayout:SetItemSize(0, ROW, 0)
        stripLayout.UsePositionPath = true
        stripLayout.PositionSmoothFactor = 1
        stripLayout.DisableScrollClamping = true
        stripLayout.ExtendGetPositionAtPoint:connect(function(index, position, point, result, handled)
            result.value = Vector3F(-position.y * SCALE, 0, 0)
            handled.value = true
        end)
        local url = request.URL
        local function note(slot)
            if url then url.Parameters:AddParameter("stripSlot", tostring(slot)) end
        end
        local function across() return stripLayout:GetScrollOffset().y * SCALE end
        -- Glides to a slot; past the last whole screen the layout stops at its end.
        local function rest(slot)
            slot = math.max(0, math.min(pages:GetCount() - 1, slot))
            stripLayout:JumpToIndex(slot, ListAlignment_Top, ListAlignmentOptions_Animate)
            note(slot)
            trace("programs: strip at " .. slot)
        end
        local stripPressed, stripDragged, stripX, lastX = false, false, 0, 0
        local keySlot = nil -- the strip's tile the keys chose
        local samples = {}  -- the finger's last places across, with their times
        local clock = ElapsedTimer()
        clock:Start()
        ProgramsPages.onPress:connect(function()
            stripPressed, stripDragged = true, false
            stripX, lastX, samples = Mouse.x, Mouse.x, {{clock:GetTime(), Mouse.x}}
            stripLayout:DisableMomentum()
        end)
        local function stripMove()
            if not stripPressed then return end
            if not stripDragged and math.abs(Mouse.x - stripX) < 8 then return end
            stripDragged = true
            -- Past either end the strip follows the finger half as far.
            local delta = (lastX - Mouse.x) / SCALE
            local offset = stripLayout:GetScrollOffset().y
            local last = (pages:GetCount() * SLOT - VIEW_W) / SCALE
            if (offset < 0 and delta < 0) or (offset > last and delta > 0) then delta = delta / 2 end
            stripLayout:ApplyScrollDelta(Vector3F(0, delta, 0))
            lastX = Mouse.x
            samples[#samples + 1] = {clock:GetTime(), Mouse.x}
            if #samples > 16 then table.remove(samples, 1) end
        end
        -- The finger's speed across over its last tenth of a second, in pixels
        -- per second (0 for a finger that stood still before it lifted).
        local function speed()
            local now = clock:GetTime()
            for _, sample in ipairs(samples) do
                if now - sample[1] <= 0.1 then
                    if now - sample[1] < 0.02 then return 0 end
                    return (Mouse.x - sample[2]) / (now - sample[1])
                end
            end
            return 0
        end
        local function stripUp()
            if not stripPressed then return end
            stripPressed = false
            keySlot = nil
            stripLayout:EnableMomentum()
            -- A flick goes on by a slot for every 800 pixels a second, three at most.
            local carried = 0
            if stripDragged then carried = math.max(-3, math.min(3, -speed() / 800)) * SLOT end
            rest(math.floor((across() + carried) / SLOT + 0.5))
        end
        Mouse.onMove:connect(stripMove)
        Mouse.onUp:connect(stripUp)
        request.NavigateOutTo:connect(function()
            Mouse.onMove:disconnect(stripMove)
            Mouse.onUp:disconnect(stripUp)
        end)
        local kept = url and tonumber(url.Parameters:GetParameter("stripSlot"))
        if kept and kept > 0 then
            request.NavigateInFrom:connect(function()
                local last = (pages:GetCount() * SLOT - VIEW_W) / SCALE
                stripLayout:SetScrollOffset(Vector3F(0, math.max(0, math.min(kept * ROW, last)), 0))
                trace("programs: strip back at " .. kept)
            end)
        end
        -- The page is opened here: the shell runs its test command line only
        -- when the text changes, so the same tile tapped again after coming back
        -- would do nothing through it.
        local function switchTo(current)
            local target = PAGE_TARGETS[current:GetIndex() + 1]
            if target and navigation then
                trace("programs: switching to " .. current:GetName() .. " (" .. target .. ")")
                navigation:Navigate(URL("Trelin://" .. target))
            elseif current:Launch() then
                trace("programs: switching to " .. current:GetName())
            else
                say("Could not switch to " .. current:GetName())
            end
        end
        -- The keys: with the strip focused, Left and Right go a tile along it
        -- (the strip slides to bring the tile to its left edge, as far as it
        -- goes) and Return opens that tile's page, as a tap on it does. A finger
        -- that moves the strip starts the keys again from its left edge.
        ProgramsPages.onKeyDown:connect(function(sender, pressed, handled)
            if pressed.Repeat then return end
            if not keySlot then
                keySlot = math.max(0, math.min(pages:GetCount() - 1, math.floor(across() / SLOT + 0.5)))
            end
            if pressed.Code == KeyCode_Left or pressed.Code == KeyCode_Right then
                local to = keySlot + (pressed.Code == KeyCode_Left and -1 or 1)
                if to < 0 or to >= pages:GetCount() then return end
                keySlot = to
                rest(to)
                handled.value = true
            elseif pressed.Code == KeyCode_Return then
                local chosen = pages:GetItem(keySlot)
                if chosen then switchTo(chosen) end
                handled.value = true
            end
        end)
        function ShowPageTile(tile)
            local page = strip:GetDataForItem(tile._parent)
            if not page then return end
            local label = findNode(tile, "PageName")
            if label then label:SetString(page:GetName()) end
            local preview = findNode(tile, "PagePreview")
            if preview then page:Attach(preview) end
            local back = findNode(tile, "PageBack")
            if back then
                back.onRelease:connect(function()
                    local current = strip:GetDataForItem(tile._parent)
                    -- A tile scrolled out of the strip's view is not there to tap.
                    local left = FIGURES.STRIP_LEFT
                    if stripDragged or not current or Mouse.x < left or Mouse.x >= left + VIEW_W then return end
                    switchTo(current)
                end)
            end
        end
        ProgramsPages:SetLayout(stripLayout)
        ProgramsPages:SetGenerator(strip)
        trace("programs: " .. pages:GetCount() .. " shell pages")
    else
        say("The shell's pages could not be read")
    end
end

-- Keys: what a finger taps here, line by line, for the arrows and Return.
focusKeys = require("focus").Attach(request.NavigateOutTo,
                                   {ProgramsPages, {ProgramsShowList, ProgramsShowFolders}, ProgramsGrid})
