-- Programs: the strip of the shell's own pages above the grid (included by
-- programs.lua).
-- The shell's own pages, each with its preview.
-- The tile the keys chose on the strip, which has the keys' mark while the strip
-- has the focus.
local stripTile = function() return nil end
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
        local tiles = {}    -- each slot's tile, as the strip made it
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
        -- The keys start from the tile at the strip's left edge.
        local function chosenSlot()
            return keySlot or math.max(0, math.min(pages:GetCount() - 1, math.floor(across() / SLOT + 0.5)))
        end
        stripTile = function() return tiles[chosenSlot()] end
        ProgramsPages.onKeyDown:connect(function(sender, pressed, handled)
            if pressed.Repeat then return end
            keySlot = chosenSlot()
            if pressed.Code == KeyCode_Left or pressed.Code == KeyCode_Right then
                local to = keySlot + (pressed.Code == KeyCode_Left and -1 or 1)
                if to < 0 or to >= pages:GetCount() then return end
                keySlot = to
                rest(to)
                -- The mark goes with the tile, and follows the strip's glide.
                if focusKeys then focusKeys:Look() end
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
            local made, slot = pcall(strip.GetIndexForItem, strip, tile._parent)
            if back and made and type(slot) == "number" then tiles[slot] = back end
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
