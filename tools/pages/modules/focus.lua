-- Keys for a page: the arrows move one focus over what a finger can tap, Return
-- taps what has it, and the page's first control has it when the page opens. The
-- movie's own focus does the moving (each control names its neighbours); the
-- page's mark, a frame drawn round what has the focus, is the same on every page.
--
--   local keys = require("focus").Attach(request.NavigateOutTo, {
--       {FilterAll, FilterMissed},  -- controls side by side: Left and Right go along them
--       CallsList,                  -- a list: its rows take the focus, Up and Down move it
--       CallOfferCall,              -- one control on a line of its own
--   })
--
-- Up and Down go from line to line, Left and Right along a line and, at its ends,
-- to the line before or after. A list first on its page has the focus itself
-- (the mark round the whole list): an arrow or the first Return puts it on a
-- row, and only a Return on a row taps it. What is hidden is passed over. A
-- list's rows are made focusable as the list's scroller gives them their taps
-- (listscroll).
--
--   keys:Box(ComposeBox, box)  -- a text box (textbox): while it has the focus,
--                              -- Left and Right walk its caret, leaving at the ends
--   keys:OnCancel(answer)      -- a dialog's Cancel: Escape and the phone's Back give it
--   keys:MarkPart(Strip, tile) -- the mark round the part of a control its keys chose
local M = {}
-- True while Return's tap is handed out: a handler that tells a key's tap from
-- a finger's (a text box placing its caret where the finger was) reads it.
M.keyTap = false

local MARK = {"FocusMarkTop", "FocusMarkBottom", "FocusMarkLeft", "FocusMarkRight"}
local THICK = 3
local FOLLOW = 1 / 30  -- seconds between looks at a moving focus (a list gliding)
local STILL = 8        -- looks without a move before the mark stops following
local WAIT = 150       -- looks, at most, for a page coming in to take its focus

local function isList(node)
    local ok, viewport = pcall(function() return node.GetViewport end)
    return ok and viewport ~= nil
end

-- The rectangle of a node in the scene: a list's viewport, a sprite's or a
-- text's size. Nil when the node's place cannot be read.
local function rectangle(node)
    local ok, left, top, width, height = pcall(function()
        local x, y = node:GetWorldCorner()
        local w, h
        if isList(node) then
            local view = node:GetViewport()
            w, h = view.x, view.y
        else
            local size = node.Size
            w, h = size.width, size.height
        end
        return x, y, w, h
    end)
    if not ok or type(left) ~= "number" or not width then return nil end
    return left, top, width, height
end

-- What has the focus, as the node it is: the selection hands it out as an object
-- of the focus alone, while a node's own focus event hands out the node. Every
-- node the keys reach is tracked (the page's controls here, a list's rows by
-- its scroller).
-- (Held: the value a focus event hands out is the only one of it, and a weak
-- hold would lose it at the next collection.)
local current = {}
local tracked = setmetatable({}, {__mode = "k"})
local function noteFocus(node) current.node = node end
-- A node that lost the focus is no longer looked at: a list's row may be gone
-- soon after (the list made again), while the focus is elsewhere.
local function forgetFocus(node) if current.node == node then current.node = nil end end
function M.Track(node)
    if tracked[node] then return end
    tracked[node] = true
    node.onFocusIn:connect(noteFocus)
    node.onFocusOut:connect(forgetFocus)
end
-- Whether the node shows: it and each node above it visible.
local function shows(node)
    local ok, visible = pcall(function()
        local at, depth = node, 0
        while at and depth < 64 do
            if not at:GetVisible() then return false end
            at, depth = at._parent, depth + 1
        end
        return true
    end)
    return not ok or visible
end
-- Whether the node is one of the list's rows now (a row deleted, or waiting in
-- the list's pool to serve another entry, is not).
local function realized(list, node)
    local ok, item = pcall(function() return list:GetGenerator():GetChildNodeFromObject(node) end)
    return ok and item ~= nil
end
-- The parts of that name of the list's rows now, that show. A row is an item of
-- the list, its clip within it.
local function rowsOf(list, name)
    local found = {}
    local function walk(node, depth)
        local nodes = node.Nodes
        for i = 0, nodes:size() - 1 do
            local child = nodes[i]
            if child.InstanceName == name then
                if realized(list, child) and shows(child) then found[#found + 1] = child end
            elseif depth < 8 then
                walk(child, depth + 1)
            end
        end
    end
    pcall(function()
        local items = list.Nodes
        for i = 0, items:size() - 1 do
            local ok, clip = pcall(function() return items[i]:GetComponentClip() end)
            if ok and clip then walk(clip, 0) end
        end
    end)
    return found
end
-- The entry a row of the list stands for: its place in the list's collection,
-- nil when it stands for none.
local function rowIndex(list, node)
    local ok, index = pcall(function()
        local generator = list:GetGenerator()
        local found, at = pcall(generator.GetIndexForItem, generator, node)
        if found then return at end
        return generator:RealizedIndexToCollectionIndex(generator:GetRealizedIndexForItem(node))
    end)
    if ok and type(index) == "number" and index >= 0 then return index end
    return nil
end
local function focusedNode()
    local node = current.node
    if node and Selection:GetFocus() then
        local ok, has = pcall(node.HasFocus, node)
        if ok and has then return node end
    end
    return nil
end

-- A dialog shows over the page and has the keys (the shell hands them to the
-- dialog alone): the page's mark goes and its focus waits, and what had it takes
-- it again once the dialog has gone. A dialog's own keys are not held back.
local function underDialog()
    if _dialog or not _application then return false end
    local ok, showing = pcall(function() return _application.DialogManager:CurrentlyShowingDialog() end)
    return ok and showing
end

-- Each attached page's or dialog's look at its mark, while it is there.
local looks = {}
-- A page's list changed by itself (rows deleted, or come, under the focus):
-- every mark looks again, and the focus goes back onto a row where the row
-- that had it went.
function M.Look()
    for look in pairs(looks) do look() end
end

-- The page's mark: four edges round a rectangle of the scene. Placed from the
-- page's corner, read from FocusMarkLook, which stands still beside them: a
-- node's corner is where the last update put it, and a mark placed twice between
-- two updates has not yet been put at its first place. A page drawn without the
-- mark has one that draws nothing.
local function newMark()
    local mark = {}
    local edges = {}
    for i, name in ipairs(MARK) do edges[i] = _G[name] end
    if not edges[#MARK] then edges = {} end
    mark.looker = _G["FocusMarkLook"]
    mark.drawn = edges[1] ~= nil

    function mark.hide()
        for _, edge in ipairs(edges) do edge:SetVisible(false) end
    end

    local function corner(node)
        return pcall(function()
            local worldX, worldY = node:GetWorldCorner()
            local at = node.Position
            return worldX - at.x, worldY + at.y
        end)
    end

    function mark.place(left, top, width, height)
        if not edges[1] then return end
        local at = {
            {left - THICK, top - THICK, width + 2 * THICK, THICK},
            {left - THICK, top + height, width + 2 * THICK, THICK},
            {left - THICK, top, THICK, height},
            {left + width, top, THICK, height},
        }
        local ok, x, y = false, nil, nil
        if mark.looker then ok, x, y = corner(mark.looker) end
        if not ok or type(x) ~= "number" then ok, x, y = corner(edges[1]) end
        if not ok then x, y = 0, 0 end
        for i, edge in ipairs(edges) do
            local e = at[i]
            edge.Position:Set(Vector3(e[1] - x, -(e[2] - y), 0))
            edge.Size.width, edge.Size.height = e[3], e[4]
            edge:SetVisible(height > 0)
        end
    end
    return mark
end

local function tap(node)
    trace("focus: Return on " .. tostring(node.InstanceName))
    M.keyTap = true
    pcall(node.Tap, node)
    M.keyTap = false
end
-- Return taps what has the focus. On a list that has it itself, Return only puts
-- it on a row (the first, or the one the list keeps): nobody chose a row yet.
local function tapKey(sender, key, handled)
    -- The slide strip turns a list a page (listscroll): no focus moves with it.
    if key.Code >= KeyCode_SwipeUp and key.Code <= KeyCode_SwipeRight then
        if isList(sender) then handled.value = true end
        return
    end
    -- (What took Return before, a text box's new line, is not tapped as well.)
    if key.Code ~= KeyCode_Return or key.Repeat or handled.value then return end
    if isList(sender) then
        local focused = focusedNode()
        if focused and focused.InstanceName ~= sender.InstanceName then
            tap(focused)
        elseif sender:FocusItems() then
            trace("focus: Return put the focus on a row of " .. tostring(sender.InstanceName))
        end
    else
        tap(sender)
    end
    handled.value = true
end

-- The page's lines, what is missing left out: `page.shaped`, each line's nodes;
-- `page.all`, every node in order; `page.controls`, their names (the node a focus
-- event hands out is another script value); `page.lists`, the lists among them.
local function shapeLines(page, lines)
    page.shaped, page.all, page.controls, page.lists = {}, {}, {}, {}
    for _, line in ipairs(lines) do
        local row = type(line) == "table" and line or {line}
        local kept = {}
        for _, node in ipairs(row) do
            if node then kept[#kept + 1] = node end
        end
        if #kept > 0 then page.shaped[#page.shaped + 1] = kept end
    end
    for _, row in ipairs(page.shaped) do
        for _, node in ipairs(row) do
            page.all[#page.all + 1] = node
            page.controls[node.InstanceName] = true
            if isList(node) then page.lists[#page.lists + 1] = node end
        end
    end
end

local function name(node) return node and node.InstanceName or "" end
local function middle(node)
    local left, _, width = rectangle(node)
    return left and left + width / 2
end
-- Up and Down go to the control at the same place in the next line where it
-- stands across from this one; else to the control of that line that stands
-- nearest across (by the middles), as the eye goes. Before the page has been
-- drawn (`placed` false) the places cannot be read: the one at the same place.
local function nearest(node, fallback, line, placed)
    if not line then return nil end
    if not placed then return fallback end
    local from = middle(node)
    if not from then return fallback end
    local at = middle(fallback)
    if not at then return fallback end
    -- The control at the same place stands across from it: it stays.
    local left, _, width = rectangle(node)
    local fallbackLeft, _, fallbackWidth = rectangle(fallback)
    if left + width > fallbackLeft and fallbackLeft + fallbackWidth > left then return fallback end
    local best, distance = fallback, math.abs(at - from)
    for _, other in ipairs(line) do
        local x = middle(other)
        if not x then return fallback end
        if math.abs(x - from) < distance then best, distance = other, math.abs(x - from) end
    end
    return best
end
local function linkUpAndDown(page)
    local shaped = page.shaped
    for l, row in ipairs(shaped) do
        local above, below = shaped[l - 1], shaped[l + 1]
        for i, node in ipairs(row) do
            node.FocusUpName = name(above and nearest(node, above[i] or above[#above], above, page.placed))
            node.FocusDownName = name(below and nearest(node, below[i] or below[1], below, page.placed))
        end
    end
end
-- The lines as the controls' neighbours: Left and Right along a line and, at its
-- ends, to the line before or after; Return taps.
local function linkLines(page)
    linkUpAndDown(page)
    local shaped = page.shaped
    for l, row in ipairs(shaped) do
        local above, below = shaped[l - 1], shaped[l + 1]
        for i, node in ipairs(row) do
            node.Focusable = true
            node.FocusLeftName = name(row[i - 1] or (above and above[#above]))
            node.FocusRightName = name(row[i + 1] or (below and below[1]))
            node.onKeyDown:connect(tapKey)
            M.Track(node)
        end
    end
end
local function unlinkLines(page)
    -- What goes with the page or dialog is not looked at again: a dialog's
    -- button is gone once it has answered, while the page under it keeps its
    -- own focus (the focus module is one for both).
    for _, node in ipairs(page.all) do
        if current.node == node then current.node = nil end
        node.onKeyDown:disconnect(tapKey)
    end
end

-- The page's list a row's part is in: of the lists shown, the one across whose
-- width it stands and nearest it up or down. Nil for a control.
local function listOf(page, node, left, top, width, height)
    if page.controls[node.InstanceName] then return nil end
    local best, distance = nil, nil
    for _, list in ipairs(page.lists) do
        local ok, visible = pcall(list.GetVisible, list)
        local listLeft, listTop, listWidth, listHeight = rectangle(list)
        local middle = left + width / 2
        if ok and visible and listLeft and middle >= listLeft and middle <= listLeft + listWidth then
            local away = math.max(0, listTop - (top + height), top - (listTop + listHeight))
            if not distance or away < distance then best, distance = list, away end
        end
    end
    return best
end

-- What the page remembers of its focus, to draw its mark and to put the focus
-- back: `lastFocused`, the control that had it when the mark was last drawn (a
-- key that moves it nowhere, Down into a list with no rows, leaves it there);
-- `lastList`, the list whose row had it; `lastRow`, that row: its list, its
-- part's name and its entry's place in the list. A row deleted takes the focus
-- with it: the row now at that place takes it (the last row, when the last went).

-- The row that had the focus is gone: the focus is on a row no longer the
-- list's, or the list itself caught it.
local function rowGone(page, focused)
    local lastRow = page.lastRow
    if not lastRow then return false end
    local name = focused.InstanceName
    if name == lastRow.list.InstanceName then return true end
    return name == lastRow.name and not (shows(focused) and realized(lastRow.list, focused))
end

local function covered(page)
    if underDialog() then return true end
    for _, cover in ipairs(page.covers or {}) do
        local ok, visible = pcall(cover.GetVisible, cover)
        if ok and visible then return true end
    end
    return false
end

-- Notes what has the focus now (a control, or a row, its list and place).
local function remember(page, focused, list)
    if list and not page.lastFocused then page.lastList = list end
    if page.lastFocused then
        page.lastRow = nil
    elseif list then
        local index = rowIndex(list, focused)
        if index then page.lastRow = {list = list, name = focused.InstanceName, index = index} end
    end
end

-- Draws the mark round what has the focus now; a row's mark is cut to what its
-- list shows. The place it was drawn at, or nil.
local function draw(page)
    local mark = page.mark
    -- No mark: hidden, unless it already was (covered stays covered).
    local function none(shownAt)
        if shownAt == "covered" and page.shownAt ~= "covered" or shownAt == nil and page.shownAt then
            mark.hide()
        end
        page.shownAt = shownAt
        return shownAt
    end
    if covered(page) then return none("covered") end
    local focused = focusedNode()
    -- A row gone has no mark while the row now at its place is awaited.
    if focused and rowGone(page, focused) then return none(nil) end
    -- A control of the page is held itself; a row by its list alone, as the row
    -- may be gone with the list made again (a question that deleted it).
    if focused then page.lastFocused = page.controls[focused.InstanceName] and focused or nil end
    local left, top, width, height
    if focused then left, top, width, height = rectangle(focused) end
    if not left then return none(nil) end
    local list = listOf(page, focused, left, top, width, height)
    remember(page, focused, list)
    -- A control the page hid, or a row of a list it hid (what was deleted), may
    -- keep the movie's focus, but has no mark.
    local control = page.controls[focused.InstanceName]
    if control and not shows(focused) or not control and #page.lists > 0 and not list then return none(nil) end
    -- A control whose own part is chosen by its keys (the programs page's strip
    -- of tiles) has the mark round that part, within the control.
    local part = page.parts[focused.InstanceName] and page.parts[focused.InstanceName]()
    local partLeft, partTop, partWidth, partHeight
    if part then partLeft, partTop, partWidth, partHeight = rectangle(part) end
    if partLeft then
        local right = math.min(left + width, partLeft + partWidth)
        left = math.max(left, partLeft)
        width = math.max(0, right - left)
        top, height = partTop, partHeight
        focused = part
    end
    if list then
        local listLeft, listTop, _, listHeight = rectangle(list)
        if listTop then
            local bottom = math.min(top + height, listTop + listHeight)
            top = math.max(top, listTop)
            height = math.max(0, bottom - top)
        end
    end
    -- The same place again sets nothing: a still page draws no frames.
    local function whole(v) return math.floor(v + 0.5) end
    left, top, width, height = whole(left), whole(top), whole(width), whole(height)
    local at = string.format("%d %d %d %d", left, top, width, height)
    if at ~= page.shownAt then
        mark.place(left, top, width, height)
        page.shownAt = at
        trace("focus: " .. tostring(focused.InstanceName) .. " at " .. at)
    end
    return at
end

-- The row at the place in its list of the row that had the focus (the last row,
-- when the list is shorter now) takes it: true once it has, false when the list
-- has no rows, nil while that row is still to be made.
local function rowAtItsPlace(lastRow)
    local list = lastRow.list
    local ok, count = pcall(function() return list:GetGenerator():GetCount() end)
    if not ok or count == 0 then return false end
    local wanted = math.min(lastRow.index, count - 1)
    for _, row in ipairs(rowsOf(list, lastRow.name)) do
        if rowIndex(list, row) == wanted then
            local focused, taken = pcall(row.Focus, row)
            if focused and taken and focusedNode() then
                trace("focus: back on the row at " .. wanted .. " of " .. tostring(list.InstanceName))
                return true
            end
        end
    end
    return nil
end

-- Nothing of this page has the focus (a page left behind may still hold it on a
-- node of its own, or a key moved it into a list with no rows), or a row that had
-- it is gone (deleted, the list made again): what had it takes it again, a row the
-- row at its place, else the first control (past a list left with no rows).
local function settle(page, keys)
    if underDialog() then return end
    local focused = focusedNode()
    if focused and not rowGone(page, focused) then return end
    if page.lastFocused then
        local ok, taken = pcall(page.lastFocused.Focus, page.lastFocused)
        if ok and taken and focusedNode() then return end
    elseif page.lastRow then
        -- A row not made (the list being made again, or scrolled away from it) is
        -- waited for; the first control takes the focus only from a list left
        -- with no rows.
        if rowAtItsPlace(page.lastRow) ~= false then return end
    elseif page.lastList then
        local list = page.lastList
        local ok, taken = pcall(list.FocusItems, list)
        if ok and taken and focusedNode() then return end
    end
    keys:First(page.lastRow ~= nil)
end

-- The page's look at its focus and mark after every change: the first runs
-- inside the next update, as FocusMarkLook (after the controls, before the marks)
-- is updated, so that the page's first picture, and the frame a key draws, have
-- the mark where it belongs; then a timer follows a list gliding to bring its
-- focused row into view until the row has stood still a while, and a page still
-- coming in, which may refuse the focus, until something has the mark.
local function newFollower(page, keys)
    local follower = {}
    local timer_, still, last, waited = nil, 0, nil, 0
    local lookDue = false
    local looker = page.mark.drawn and page.mark.looker

    local function look()
        settle(page, keys)
        return draw(page)
    end
    local function lookInUpdate()
        if not lookDue then return end
        lookDue = false
        look()
    end
    local function tick()
        local at = look()
        if at == last then still = still + 1 else still = 0 end
        last = at
        waited = waited + 1
        -- Until something has the mark, for a few seconds.
        if not at and waited < WAIT then still = 0 end
        if still >= STILL and timer_ then
            timer_:Stop()
            timer_ = nil
        end
    end
    function follower.follow()
        still, last, waited = 0, nil, 0
        lookDue = true
        if timer_ then return end
        timer_ = timer(FOLLOW)
        timer_.OnElapsed:connect(tick)
    end

    -- What changes the focus or what covers it: the focus moving, a dialog
    -- coming or going, a finger that scrolls a list (moving its focused row),
    -- and a page's list changed by itself (M.Look).
    local changed = function() follower.follow() end
    local dialogs = not _dialog and _application and _application.DialogManager
    function follower.start()
        if looker then looker.onUpdate:connect(lookInUpdate) end
        looks[changed] = true
        Selection.onFocusChange:connect(changed)
        if dialogs then
            dialogs.OnTopDialogIn:connect(changed)
            dialogs.OnTopDialogOut:connect(changed)
        end
        Mouse.onDown:connect(changed)
        Mouse.onUp:connect(changed)
    end
    function follower.stop()
        looks[changed] = nil
        Selection.onFocusChange:disconnect(changed)
        if dialogs then
            dialogs.OnTopDialogIn:disconnect(changed)
            dialogs.OnTopDialogOut:disconnect(changed)
        end
        Mouse.onDown:disconnect(changed)
        Mouse.onUp:disconnect(changed)
        if looker then looker.onUpdate:disconnect(lookInUpdate) end
        if timer_ then timer_:Stop() timer_ = nil end
    end
    return follower
end

-- The page's keys, as the page's script holds them.
local function newKeys(page)
    local keys = {}
    -- The first control that takes the focus has it; a list's first row. A list
    -- first on its page takes the focus itself, its mark round the whole list:
    -- the arrows and Return go on into its rows. `rowsOnly`: a list takes it on a
    -- row, and one with none is passed by.
    function keys:First(rowsOnly)
        if underDialog() then return false end
        if page.first and page.first:Focus() then return true end
        for _, node in ipairs(page.all) do
            if rowsOnly and isList(node) then
                if node:FocusItems() then return true end
            elseif node:Focus() then
                return true
            end
        end
        return false
    end
    -- The page showed or hid what covers its controls (by a tap, a key or a
    -- softkey): the mark looks again.
    function keys:Look() page.follower.follow() end
    -- Moves the focus to the node (a list: its first row).
    function keys:Focus(node)
        if isList(node) then return node:FocusItems() or node:Focus() end
        return node:Focus()
    end
    -- A text box: its caret keys are its own while it has the focus, but Left at
    -- the start of its text and Right at the end go on to its neighbours, as Up
    -- and Down always do.
    function keys:Box(node, box)
        if not node then return end
        local function caretKey(sender, pressed, handled)
            if not box:Holds(pressed.Code) then return end
            box:Key(pressed)
            handled.value = true
        end
        node.onKeyDown:connect(caretKey)
        page.unlinks[#page.unlinks + 1] = function() node.onKeyDown:disconnect(caretKey) end
    end
    -- A control that chooses one of its parts by its own keys: while it has the
    -- focus, the mark goes round the part `chosen()` names (nil: round it all).
    -- The page calls keys:Look() as its keys choose another.
    function keys:MarkPart(node, chosen)
        if node then page.parts[node.InstanceName] = chosen end
    end
    -- A question's Cancel: Escape and the phone's Back give it, on whichever of
    -- its controls has the focus (a row of a list reached by its list).
    function keys:OnCancel(answer)
        page.cancel = answer
    end
    return keys
end

-- Escape and the phone's Back answer a dialog as Cancel.
local function cancelKey(page)
    return function(sender, pressed, handled)
        if pressed.Code ~= KeyCode_Escape and pressed.Code ~= KeyCode_Back or pressed.Repeat then return end
        if not page.cancel then return end
        handled.value = true
        trace("focus: " .. (pressed.Code == KeyCode_Escape and "Escape" or "Back") .. " cancels")
        page.cancel()
    end
end

-- `covers`: what the page may show over its controls (a photo opened large);
-- while one shows, the mark does not. The page calls keys:Look() as it shows or
-- hides one. `first`: the control that has the focus first, where it is not the
-- first of the lines (a dialog's button that changes nothing).
function M.Attach(leaving, lines, covers, first)
    local page = {covers = covers, first = first, placed = false, mark = newMark(), unlinks = {}, parts = {}}
    shapeLines(page, lines)
    linkLines(page)
    local keys = newKeys(page)
    -- A dialog is answered as Cancel by Escape and Back, unless it says how.
    if _dialog then
        page.cancel = function() _dialog:Exit(DialogExitType_Cancel) end
        local cancel = cancelKey(page)
        for _, node in ipairs(page.all) do
            node.onKeyDown:connect(cancel)
            page.unlinks[#page.unlinks + 1] = function() node.onKeyDown:disconnect(cancel) end
        end
    end
    page.follower = newFollower(page, keys)
    page.follower.start()

    local function opened()
        -- The page has been drawn: its controls' places can be read.
        page.placed = true
        linkUpAndDown(page)
        if not focusedNode() then keys:First() end
        page.follower.follow()
    end
    keys:First()
    page.follower.follow()
    if _request then _request.NavigateInFrom:connect(opened) end

    if leaving then
        leaving:connect(function()
            page.follower.stop()
            unlinkLines(page)
            for _, unlink in ipairs(page.unlinks) do unlink() end
        end)
    end
    return keys
end

return M
