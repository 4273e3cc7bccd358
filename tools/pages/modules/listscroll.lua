-- Scrolling for list views. The views take no gestures themselves: here a
-- finger's drag becomes scroll steps and its fling momentum, which the layout
-- spends and springs back from past either end; the up and down keys move a
-- row, the slide strip (Page Up and Page Down, and the desktop's wheel) a page,
-- and a turn of the navigation wheel three rows a notch.
--
--   local scroll = require("listscroll")
--   local scroller = scroll.Attach(list, layout, request.NavigateOutTo)
--   scroller:OnTap(node, function(node) ... end)  -- a tap, not the end of a drag
--                                                 -- (a touch taps one part)
--   scroll.FindParts(row, parts)  -- a row's nodes by name, in one walk a row
--   scroll.LetGo(parts)           -- and forgotten once the row is filled
--   scroller:KeepOpened(identify, find)  -- Back puts the keys' focus on the row Return opened
--
-- The third argument is the event on which the page or dialog leaves: the
-- helper then lets go of the movie's pointer, keys and wheel.
--
-- A page's list keeps its place for the person's return: where it stands when
-- a finger goes down or a key moves it is noted in the page request's URL,
-- which the navigation's history keeps, and a page opened from the history
-- starts its list there again.
local M = {}

local SLOP = 8          -- pixels a finger moves before its press becomes a drag
local SPAN = 0.1        -- seconds of movement a fling's speed is measured over
local FRAME = 1 / 30    -- seconds per layout update: momentum is per update
local FASTEST = 60      -- scene units per update a fling starts with, at most
local NOTCH = 3         -- rows a notch of the navigation wheel moves

local clock = ElapsedTimer()
clock:Start()

-- The URL parameter that holds a list's place.
local function placeName(list)
    return "scrolled" .. tostring(list.InstanceName or "")
end
-- The URL parameter that holds the entry whose row Return opened.
local function openedName(list)
    return "opened" .. tostring(list.InstanceName or "")
end

-- Fills `parts` (part names as keys) with a row's nodes of those names, in one
-- walk of its nodes; a part the row lacks is false. A list that reuses its rows
-- loads a row again for each entry it shows: one table can serve every row in
-- turn, and a walk per name would look at every node again for each.
local function collect(node, parts)
    local nodes = node.Nodes
    local count = nodes:size()
    for i = 0, count - 1 do
        local child = nodes[i]
        local name = child.InstanceName
        if parts[name] == false then parts[name] = child end
    end
    -- A row's parts are its own nodes; deeper only when some are not.
    for _, found in pairs(parts) do
        if found == false then
            for i = 0, count - 1 do collect(nodes[i], parts) end
            return
        end
    end
end

-- A node's event (`name`, as "onRelease"), read once and kept in `cache`: every
-- read of it is a new script value, and a reused row is given its handlers again
-- each time it loads. A node hands out one script value while it lives, so the
-- node is the key of `cache`, which has weak keys: the entry goes with the node's
-- value. A node that is gone refuses the read (its event would be gone too).
function M.NodeEvent(cache, node, name)
    local event = node.Focusable ~= nil and cache[node]
    if not event then
        event = node[name]
        cache[node] = event
    end
    return event
end

-- Forgets the nodes FindParts found, so that a table serving every row holds
-- none of them past the row's loading.
function M.LetGo(parts)
    for name in pairs(parts) do parts[name] = false end
end

-- The parts found for each row, by parts table: a row's nodes stay while it
-- lives, and a list that reuses its rows loads each of them again for every entry
-- it shows, so the walk is made once a row. Rows are the keys, and weak: a row
-- gone from its list takes its parts with it.
local kept = setmetatable({}, {__mode = "k"})

function M.FindParts(row, parts)
    local rows = kept[parts]
    if not rows then
        rows = setmetatable({}, {__mode = "k"})
        kept[parts] = rows
    end
    local found = rows[row]
    if found then
        for name in pairs(parts) do parts[name] = found[name] end
        return parts
    end
    M.LetGo(parts)
    collect(row, parts)
    found = {}
    for name, node in pairs(parts) do found[name] = node end
    rows[row] = found
    return parts
end

function M.Attach(list, layout, leaving)
    local scroller = {dragged = false}
    -- A finger's release is being handed out, and a part took it: a part drawn
    -- over another in a row (Calls' Call back over its row) hears the release
    -- first, and the part under it is not tapped by the same touch.
    local releasing, taken = false, false
    local url = _request and _request.URL
    local function note(offset)
        if not url then return end
        local place = math.floor(offset + 0.5)
        -- A list at its top needs no note (unless it had one to undo).
        if place <= 0 and url.Parameters:GetParameter(placeName(list)) == "" then return end
        url.Parameters:AddParameter(placeName(list), tostring(place))
    end
    local pressed, dragging = false, false
    local startY, lastY, startOffset = 0, 0, 0
    local samples = {}
    local row = nil  -- the row a key glide heads for

    -- Row height, columns, rows and the largest scroll offset of the list now.
    local function geometry()
        local tile = layout:GetItemSize()
        local view = list:GetViewport()
        local generator = list:GetGenerator()
        local count = generator and generator:GetCount() or 0
        local columns = tile.x > 0 and math.max(1, math.floor(view.x / tile.x)) or 1
        local rows = math.ceil(count / columns)
        return tile.y, columns, rows, math.max(0, rows * tile.y - view.y), view.y
    end

    -- Glides by whole rows; further presses during a glide add to its target.
    local function step(by)
        local height, columns, rows, last = geometry()
        if rows == 0 or height <= 0 then return end
        if not (row and layout:IsScrolling()) then
            row = math.floor(layout:GetScrollOffset().y / height + 0.5)
        end
        row = math.max(0, math.min(math.ceil(last / height), row + by))
        layout:JumpToIndex(math.min(row, rows - 1) * columns, ListAlignment_Top, ListAlignmentOptions_Animate)
        note(math.min(row * height, last))
    end

    -- The layout's springs creep the last pixel for a second or two after the
    -- list has visibly arrived, and count as scrolling all the while. A list
    -- within a pixel of where a key's glide or a spring back past an end lands
    -- is still to the eye: it lands there at once and the touch is a tap.
    local function arrived()
        if not layout:IsScrolling() then return true end
        local height, _, _, last = geometry()
        local offset = layout:GetScrollOffset().y
        local ends = {0, last}
        if row and height > 0 then ends[3] = math.min(row * height, last) end
        for _, target in ipairs(ends) do
            if math.abs(offset - target) < 1 then
                list:ClearMomentum()
                layout:SetScrollOffset(Vector3F(0, target, 0))
                return true
            end
        end
        return false
    end

    -- The list's top and bottom on the page: a movie places a node at (x, -y)
    -- from its parent's corner. Nil when the list's place cannot be read.
    local function span()
        local ok, top = pcall(function()
            local top, node = 0, list
            while node do
                local at = node.Position
                if at then top = top - at.y end
                node = node._parent
            end
            return top
        end)
        if not ok or type(top) ~= "number" then return nil end
        return top, top + list:GetViewport().y
    end

    local function page()
        local height, _, _, _, view = geometry()
        return height > 0 and math.max(1, math.floor(view / height)) or 1
    end

    local function move()
        if not pressed then return end
        local y = Mouse.y
        if not dragging then
            if math.abs(y - startY) < SLOP then return end
            dragging, scroller.dragged = true, true
        end
        local offset = layout:GetScrollOffset().y
        local delta = lastY - y
        -- Past an end the list follows the finger half as far (the far end is
        -- only worked out when the finger pulls towards it).
        if (offset < 0 and delta < 0) or (delta > 0 and offset > select(4, geometry())) then delta = delta / 2 end
        lastY = y
        list:ApplyScrollDelta(Vector3F(0, delta, 0))
        samples[#samples + 1] = {clock:GetTime(), y}
        if #samples > 16 then table.remove(samples, 1) end
    end

    -- The pointer's moves matter only while a finger is down on the list: a
    -- pointer passing over a still page (a desktop's mouse) calls nothing here.
    local following = false
    local function follow(on)
        if on == following then return end
        following = on
        if on then Mouse.onMove:connect(move) else Mouse.onMove:disconnect(move) end
    end

    local function press()
        pressed, dragging = true, false
        follow(true)
        -- A touch that stops a moving list is no tap on what lies under it.
        scroller.dragged = not arrived()
        startY, lastY, row = Mouse.y, Mouse.y, nil
        startOffset = layout:GetScrollOffset().y
        samples = {{clock:GetTime(), Mouse.y}}
        layout:DisableMomentum()
    end

    local function release()
        releasing = true
        if not pressed then return end
        pressed = false
        follow(false)
        local speed = 0
        if dragging then
            local now, y = clock:GetTime(), Mouse.y
            for _, sample in ipairs(samples) do
                if now - sample[1] <= SPAN then
                    if now > sample[1] then speed = (sample[2] - y) / (now - sample[1]) * FRAME end
                    break
                end
            end
            speed = math.max(-FASTEST, math.min(FASTEST, speed))
        end
        dragging = false
        layout:EnableMomentum()
        if speed ~= 0 then list:ApplyMomentum(Vector3F(0, speed, 0)) end
    end

    local function key(pressedKey)
        if pressed then return end  -- a flick's key, while the finger drags
        -- What the last touch was says nothing of a tap by key (Return).
        scroller.dragged, scroller.outside, releasing = false, false, false
        local code = pressedKey.Code
        -- With something focused the arrows move the focus, and a list brings
        -- its focused row into view itself; the slide strip still turns pages.
        if (code == KeyCode_Up or code == KeyCode_Down) and Selection and Selection:GetFocus() then return end
        if code == KeyCode_Up then step(-1)
        elseif code == KeyCode_Down then step(1)
        elseif code == KeyCode_SwipeUp then step(-page())
        elseif code == KeyCode_SwipeDown then step(page())
        end
    end

    local function wheel(turn)
        if pressed then return end
        local notches = math.max(1, turn.speed)
        step((turn.direction == WheelDirection_Clockwise and -1 or 1) * NOTCH * notches)
    end

    -- Any touch may start the way off the page: note where the list stands. A
    -- row scrolled out of the list's view is hidden but still under the finger:
    -- a touch above or below the list is on what shows there, not on the row.
    local function touched()
        releasing, taken = false, false
        local top, bottom = span()
        scroller.outside = top ~= nil and (Mouse.y < top or Mouse.y >= bottom)
        local offset = layout:GetScrollOffset().y
        note(math.max(0, math.min(select(4, geometry()), offset)))
    end

    local held = nil -- Return down on a row with a hold: its part's name, tap and clock
    local function letGoOfReturn()
        if held then
            held.clock:Stop()
            held = nil
        end
    end

    local navigator = _application and _application.Navigator
    list.onPress:connect(press)
    Mouse.onDown:connect(touched)
    Mouse.onUp:connect(release)
    Keyboard.onKeyDown:connect(key)
    if navigator then navigator.OnWheel:connect(wheel) end

    local function detach()
        Mouse.onDown:disconnect(touched)
        follow(false)
        Mouse.onUp:disconnect(release)
        Keyboard.onKeyDown:disconnect(key)
        if navigator then navigator.OnWheel:disconnect(wheel) end
        pressed = false
        letGoOfReturn()
    end
    if leaving then leaving:connect(detach) end

    -- Runs action(node) when the node is tapped; the release that ends a drag is
    -- no tap. A list that reuses its rows loads a row again for another entry,
    -- and its script gives the same node its action again: an action is
    -- connected to a node once, so a row's action is one function for every
    -- row that looks up the row's entry when tapped. Weak values: a handler
    -- lives while some node holds it.
    local handlers = setmetatable({}, {__mode = "v"})
    -- Each node's release event, read once (M.NodeEvent).
    local releases = setmetatable({}, {__mode = "k"})
    -- Return on a focused row's part does what its tap does, and Left and Right
    -- go between a row's parts: the key handlers by action, each node's key event
    -- and the last row's first part, as for the taps.
    local keyHandlers = setmetatable({}, {__mode = "v"})
    local keyEvents = setmetatable({}, {__mode = "k"})
    -- Return held on a row that a finger may hold down does what the hold does
    -- (scroller:OnHold): the row's tap waits for Return to come up, and Return
    -- still down after the hold's time is the hold instead. By the part's name:
    -- every row's part of a name has the same hold, and a node's script value
    -- may be made anew after a collection.
    local holds = {}
    -- A tap by Return: its action can tell it from a finger's (focus.keyTap),
    -- whose place says nothing then.
    local opened = nil -- scroller:KeepOpened's identify: the entry a row's part shows, as a text
    local function tapByKey(action, node)
        if opened and url then
            local ok, key = pcall(opened, node)
            if ok and type(key) == "string" and key ~= "" then
                url.Parameters:AddParameter(openedName(list), key)
            end
        end
        local tracking, focus = pcall(require, "focus")
        if tracking then focus.keyTap = true end
        local ok, failure = pcall(action, node)
        if tracking then focus.keyTap = false end
        if not ok then error(failure, 0) end
    end
    local function holdKey(sender, pressedKey, handled)
        if pressedKey.Code ~= KeyCode_Return or not held or held.name ~= sender.InstanceName then return end
        handled.value = true
        local tap = held.tap
        letGoOfReturn()
        tapByKey(tap, sender)
    end
    local lastPart = setmetatable({}, {__mode = "v"})
    -- The part lies inside the other in its row (both placed in the row's clip).
    local function within(part, other)
        if not other then return false end
        local ok, inside = pcall(function()
            local a, b = part.Position, other.Position
            local x, y, w, h = a.x, -a.y, part.Size.width, part.Size.height
            local ox, oy, ow, oh = b.x, -b.y, other.Size.width, other.Size.height
            return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh
        end)
        return ok and inside
    end
    local function focusable(node, action)
        local handler = keyHandlers[action]
        if not handler then
            handler = function(sender, pressedKey, handled)
                local code = pressedKey.Code
                -- The slide strip turns the list a page (above); the focused row
                -- stays where it is rather than stepping as an arrow would.
                if code >= KeyCode_SwipeUp and code <= KeyCode_SwipeRight then
                    handled.value = true
                    return
                end
                if code ~= KeyCode_Return or pressedKey.Repeat then return end
                trace("scroll: " .. sender.InstanceName .. " Return")
                handled.value = true
                local hold = holds[sender.InstanceName]
                if not hold then
                    tapByKey(action, sender)
                    return
                end
                letGoOfReturn()
                local clock = timer(hold.seconds)
                held = {name = sender.InstanceName, tap = action, clock = clock}
                clock.OnElapsed:connect(function()
                    if not held or held.clock ~= clock then return end
                    letGoOfReturn()
                    trace("scroll: " .. sender.InstanceName .. " Return held")
                    hold.action(sender)
                end)
            end
            keyHandlers[action] = handler
        end
        local event = keyEvents[node]
        if not event then
            event = node.onKeyDown
            keyEvents[node] = event
            node.Focusable = true
            -- The page's focus mark finds the row by it.
            local tracking, focus = pcall(require, "focus")
            if tracking then focus.Track(node) end
            -- The row's first part is where its focus goes; the others follow it
            -- to the right.
            local ok, clip, first = pcall(function()
                local parent = node:GetClip()
                return parent, parent.DefaultFocus
            end)
            if ok and clip and first ~= nil then
                local name = node.InstanceName
                local before = lastPart.node
                if first == "" then
                    clip.DefaultFocus = name
                    lastPart.node = node
                elseif before and before ~= node and before.InstanceName == first and not within(node, before) then
                    -- A row gives its parts their taps one after the other, its
                    -- first first. A part over it (a picture on its tile) is the
                    -- same tap: one focus for both.
                    before.FocusRightName = name
                    node.FocusLeftName = first
                end
            end
        end
        event:connect(handler)
    end

    function scroller:OnTap(node, action)
        local handler = handlers[action]
        if not handler then
            handler = function(tapped)
                if self.dragged then
                    trace("scroll: " .. tapped.InstanceName .. " not tapped: the finger dragged")
                elseif self.outside then
                    trace("scroll: " .. tapped.InstanceName .. " not tapped: outside the list")
                elseif releasing and taken then
                    trace("scroll: " .. tapped.InstanceName .. " not tapped: the touch tapped a part over it")
                else
                    taken = releasing
                    -- A finger's tap: the row Return opened before is no longer the one to come back to.
                    if opened and url and url.Parameters:GetParameter(openedName(list)) ~= "" then
                        url.Parameters:AddParameter(openedName(list), "")
                    end
                    action(tapped)
                end
            end
            handlers[action] = handler
        end
        -- The event keeps one of equal handlers: connecting again adds nothing.
        M.NodeEvent(releases, node, "onRelease"):connect(handler)
        focusable(node, action)
    end

    -- Runs action(node) when Return is held on the node for `seconds` (a long
    -- press's time), its tap then waiting for Return to come up. The node has its
    -- tap (OnTap) already; a reused row is given its hold again as it loads.
    local upEvents = setmetatable({}, {__mode = "k"})
    function scroller:OnHold(node, action, seconds)
        holds[node.InstanceName] = {action = action, seconds = seconds}
        M.NodeEvent(upEvents, node, "onKeyUp"):connect(holdKey)
    end

    -- Lets go of the finger that is down: the list goes back to where the
    -- finger found it and the release is no tap (the page took the finger for
    -- something else).
    function scroller:LetGo()
        if not pressed then return end
        pressed, dragging, self.dragged = false, false, true
        follow(false)
        layout:EnableMomentum()
        layout:SetScrollOffset(Vector3F(0, startOffset, 0))
    end

    -- To the row of the entry at `index`, at once, its place kept for Back as a
    -- drag's is.
    function scroller:JumpTo(index)
        local height, columns, _, last = geometry()
        row = nil
        list:ClearMomentum()
        layout:JumpToIndex(index, ListAlignment_Top, ListAlignmentOptions_Snap)
        note(math.max(0, math.min(math.floor(index / columns) * height, last)))
    end

    -- The entry whose row Return opened is kept for Back, as the list's place
    -- is, by what it is: `identify(part)` names the entry a row's part shows
    -- (a text, "" for none), `find(name)` is the entry's index now, or nil (it
    -- has gone). A page opened from the history puts the keys' focus on that
    -- entry's row, brought into view, wherever the entry now stands (new mail
    -- may have come above it).
    function scroller:KeepOpened(identify, find)
        opened = identify
        local wanted = url and url.Parameters:GetParameter(openedName(list)) or ""
        if wanted == "" or not _request then return end
        local looks, jumped, looker = 0, false, nil
        local function stop()
            if looker then looker:Stop() end
            looker = nil
        end
        local function look()
            looks = looks + 1
            local ok, index = pcall(find, wanted)
            if not ok or not index or looks > 150 then return stop() end
            if not jumped then
                -- Where the list stands now may not show the entry's row.
                jumped = true
                local height, columns, _, _, view = geometry()
                local top = math.floor(index / columns) * height
                local offset = layout:GetScrollOffset().y
                if top < offset or top + height > offset + view then scroller:JumpTo(index) end
                return
            end
            for node in pairs(keyEvents) do
                local shown, name = pcall(identify, node)
                if shown and name == wanted and node:Focus() then
                    trace("scroll: " .. tostring(list.InstanceName) .. " back on " .. node.InstanceName .. " " .. index)
                    return stop()
                end
            end
        end
        _request.NavigateInFrom:connect(function()
            if looker then return end
            looker = timer(FRAME)
            looker.OnElapsed:connect(look)
        end)
        if leaving then leaving:connect(stop) end
    end

    -- Back to the first row, at once.
    function scroller:Top()
        row = nil
        list:ClearMomentum()
        layout:ResetScrolling()
        note(0)
    end

    -- The finger may pull the list past its ends; the layout springs back.
    layout.DisableScrollClamping = true
    -- Back where the person left it, once the page has given the list its
    -- layout and items (the layout springs back should the list have grown
    -- shorter meanwhile).
    local place = url and tonumber(url.Parameters:GetParameter(placeName(list)))
    if place and place > 0 then
        local restored = false
        _request.NavigateInFrom:connect(function()
            if restored then return end
            restored = true
            layout:SetScrollOffset(Vector3F(0, place, 0))
            trace("scroll: " .. tostring(list.InstanceName) .. " back at " .. place)
        end)
    end
    return scroller
end

return M
