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

--@include programs_drag.lua
--@include programs_keys_move.lua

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

--@include programs_strip.lua

-- Keys: what a finger taps here, line by line, for the arrows and Return.
-- On the strip the mark is round the tile its keys chose.
focusKeys = require("focus").Attach(request.NavigateOutTo,
                                   {ProgramsPages, {ProgramsShowList, ProgramsShowFolders}, ProgramsGrid})
focusKeys:MarkPart(ProgramsPages, stripTile)
-- The strip's tiles take no focus of their own, so the movie's way up to the
-- strip finds none: Up from the tabs, and Left from the first, give it the strip.
if ProgramsPages then
    for _, tab in ipairs({ProgramsShowList, ProgramsShowFolders}) do
        tab.onKeyDown:connect(function(sender, pressed, handled)
            local code = pressed.Code
            if code == KeyCode_Up or code == KeyCode_Left and tab == ProgramsShowList then
                if ProgramsPages:Focus() then handled.value = true end
            end
        end)
    end
end
