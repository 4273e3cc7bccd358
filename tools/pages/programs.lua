local request = _request
local application = _application
local navigation = application and application.Navigation

request.NavigateInFrom:connect(function(direction)
    trace("programs: navigate in from " .. direction)
    request:NavigateComplete()
end)
request.NavigateOutTo:connect(function(direction)
    trace("programs: navigate out to " .. direction)
    request:NavigateComplete()
end)

-- Back, or home when there is nothing to go back to (a page opened from outside).
local function back()
    if not navigation:NavigateBack() then navigation:NavigateHome() end
end
--@include back_and_home.lua
--@include people_helpers.lua
-- Programs: the shell's launcher list as tiles with their icons, or the start
-- menu's shortcuts; a tap starts the program (a failure is said on the page), a
-- drag from one tile onto another moves it there, and the order is kept. The
-- strip above shows the shell's own pages; a tap switches to that page.
-- A failure reads in red, a program that started in green.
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

local launcher = CompositeManager_Instance()
local folders = ProgramFolderManager_Instance()
local showing = "launcher"
local generator = nil
local layout = TileLayout()
layout:SetItemSize(TILE_W, TILE_H, 0)
local scroller = scroll.Attach(ProgramsGrid, layout, request.NavigateOutTo)
ProgramsGrid:SetLayout(layout)

-- The tile under the finger now, as a position of the grid; nil outside it.
local function positionAt(x, y)
    local columns = math.max(1, math.floor(448 / TILE_W))
    local column = math.floor((x - GRID_LEFT) / TILE_W)
    local row = math.floor((y - GRID_TOP + layout:GetScrollOffset().y) / TILE_H)
    if x < GRID_LEFT or column >= columns or y < GRID_TOP or row < 0 then return nil end
    local position = row * columns + column
    if not generator or position >= generator:GetCount() then return nil end
    return position
end

local dragged = nil  -- the launcher entry a finger picked up
local held = nil  -- the parts of its tile, which follow the finger, with their places
local pressX, pressY = 0, 0

-- Whether the finger went further than a tap's wobble since it came down.
local function moved()
    return math.abs(Mouse.x - pressX) > 8 or math.abs(Mouse.y - pressY) > 8
end

-- Moves the entry at one position to another: the entries between shift by one
-- slot, each written back to its source.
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
            return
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
end

local function launch(item)
    local name = item:GetName()
    if item:Launch() then
        trace("programs: started " .. name)
        say("Started " .. name, true)
    else
        trace("programs: could not start " .. name)
        say("Could not start " .. name)
    end
end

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
        if showing ~= "launcher" then return end
        dragged = positionAt(Mouse.x, Mouse.y)
        held = nil
        local current = generator and generator:GetDataForItem(tile._parent)
        if dragged ~= nil and current and not current.ReadOnly then
            held = {}
            for name, place in pairs({ProgramBack = {0, 0}, ProgramIcon = {36, 12}, ProgramName = {2, 52}}) do
                local part = findNode(tile, name)
                if part and part.Position then held[#held + 1] = {part, place[1], place[2]} end
            end
        end
        trace("programs: picked " .. tostring(dragged) .. " at " .. Mouse.x .. "," .. Mouse.y)
    end)
    scroller:OnTap(back, function()
        -- A finger that went sideways moved a tile rather than tapped it; a tile
        -- scrolled out of the grid (under the strip) is not there to tap.
        if moved() or Mouse.y < GRID_TOP or Mouse.y >= GRID_TOP + GRID_H then return end
        local current = generator and generator:GetDataForItem(tile._parent)
        if current then launch(current) end
    end)
end

-- Places the held tile's parts, moved by (dx, dy) from their slot.
local function place(dx, dy)
    for _, part in ipairs(held or {}) do
        part[1].Position:Set(Vector3(part[2] + dx, -(part[3] + dy), 0))
    end
end

-- The held tile follows the finger sideways; up and down the grid moves with it.
Mouse.onMove:connect(function()
    if held and moved() then place(Mouse.x - pressX, 0) end
end)

-- A drag that ends over another tile moves the picked entry there.
Mouse.onUp:connect(function()
    local from = dragged
    dragged = nil
    place(0, 0)
    held = nil
    if from == nil or showing ~= "launcher" or not moved() then return end
    local to = positionAt(Mouse.x, Mouse.y)
    if to ~= nil and to ~= from then move(from, to) end
end)

local function show(which)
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
        local stripLayout = TileLayout()
        stripLayout:SetItemSize(112, 96, 0)
        -- A row of four shows at a time: a drag on the strip moves it (the
        -- keys stay with the program tiles, so it takes no keys).
        local stripPressed, stripDragged, stripY = false, false, 0
        ProgramsPages.onPress:connect(function()
            stripPressed, stripDragged, stripY = true, false, Mouse.y
        end)
        local function stripMove()
            if not stripPressed then return end
            if not stripDragged and math.abs(Mouse.y - stripY) < 8 then return end
            stripDragged = true
            ProgramsPages:ApplyScrollDelta(Vector3F(0, stripY - Mouse.y, 0))
            stripY = Mouse.y
        end
        local function stripUp() stripPressed = false end
        Mouse.onMove:connect(stripMove)
        Mouse.onUp:connect(stripUp)
        request.NavigateOutTo:connect(function()
            Mouse.onMove:disconnect(stripMove)
            Mouse.onUp:disconnect(stripUp)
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
                    if stripDragged or not current then return end
                    -- The page is opened here: the shell runs its test command
                    -- line only when the text changes, so the same tile tapped
                    -- again after coming back would do nothing through it.
                    local target = PAGE_TARGETS[current:GetIndex() + 1]
                    if target and navigation then
                        trace("programs: switching to " .. current:GetName() .. " (" .. target .. ")")
                        navigation:Navigate(URL("Trelin://" .. target))
                    elseif current:Launch() then
                        trace("programs: switching to " .. current:GetName())
                    else
                        say("Could not switch to " .. current:GetName())
                    end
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
