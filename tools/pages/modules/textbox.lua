-- A text box a person types into: a caret that Left, Right and End move and a
-- tap places (the keyboard's Home is the phone's Home key, never the caret's), editing where the caret is, Return a new line in a box of
-- several lines, and a box that scrolls to keep the caret in view and under a
-- finger's drag. The text is UTF-8; the caret stands between whole characters.
--
--   local box = require("textbox").Attach(ComposeText, {
--       area = ComposeBox,               -- what a finger taps and drags (else the text)
--       multiline = true, limit = 640,   -- characters of UTF-8 at most (bytes)
--       changed = function(text) end,    -- after every change of the text
--       refused = function() end,        -- after a text the limit left no room for
--       leaving = request.NavigateOutTo,
--       before = function(text) end,     -- drawn before the text (a name): not part of it
--   })
--   box:Key(pressed)      -- a key of Keyboard.onKeyDown; true when the box took it
--   box:Holds(code)       -- whether a caret key stays in the box (Left at its start does not)
--   box:Insert(text)  box:SetText(text)  box:Text()  box:Caret()  -- bytes before the caret
--   box:Show(withCaret)   -- draws it, the caret shown or not
--   require("textbox").CaretKey(code)  -- Return, or a key that moves or deletes at the caret
local M = {}

local CARET = "|"
-- The keyboard's End (the movie's KeyCode_End is the phone's own key).
local END = 35
local CONTINUATION = "[\128-\191]"

-- Return and the keys that move the caret or delete at it: keys that elsewhere on
-- a page may move the keys' focus or tap.
function M.CaretKey(code)
    return code == KeyCode_Return or code == KeyCode_Left or code == KeyCode_Right or code == END or
           code == KeyCode_Delete
end

-- The byte after the character that starts at `at` (1-based), and before it.
local function nextChar(text, at)
    local after = at + 1
    while after <= #text and text:sub(after, after):find(CONTINUATION) do after = after + 1 end
    return after
end
local function previousChar(text, at)
    local before = at - 1
    while before > 1 and text:sub(before, before):find(CONTINUATION) do before = before - 1 end
    return before
end

-- The text cut to at most `limit` bytes, never inside a character.
local function cut(text, limit)
    if #text <= limit then return text end
    text = text:sub(1, limit)
    return (text:gsub("[\192-\255][\128-\191]*$", function(tail)
        local want = tail:byte(1) >= 240 and 4 or tail:byte(1) >= 224 and 3 or 2
        return #tail == want and tail or ""
    end))
end

function M.Attach(node, options)
    options = options or {}
    local box = {}
    local text, caret, top = "", 0, 0  -- caret and top: bytes before them
    local withCaret = true
    local multiline = options.multiline
    local limit = options.limit or 640
    local area = options.area or node

    local function measure(part) return node:MeasureHeight(part) end
    local lineHeight = math.max(1, measure("X"))
    local function rows()
        local height = node.Size.height
        return math.max(1, math.floor(height / lineHeight))
    end

    -- Where a word longer than a line, the first of the line that starts at
    -- `from`, breaks: after the most of its characters that fit the line, at
    -- least one (bytes before the break).
    local function breakInWord(from, wordEnd)
        local ends = {}
        local at = from + 1
        while at < wordEnd do
            at = nextChar(text, at)
            ends[#ends + 1] = at - 1
        end
        local low, high = 1, #ends
        while low < high do
            local middle = math.floor((low + high + 1) / 2)
            if measure(text:sub(from + 1, ends[middle])) > lineHeight then high = middle - 1 else low = middle end
        end
        return ends[low]
    end

    -- Where the line after the one that starts at `from` starts, as the text is
    -- laid out: after a line break, else at the word that no longer fits, or
    -- inside a word longer than a line where it no longer fits. Nil on the last
    -- line.
    local function nextLine(from)
        if not multiline then return nil end
        local at = from + 1
        local first = true
        while at <= #text do
            local c = text:sub(at, at)
            if c == "\n" then return at end
            -- One word and the blanks after it.
            local wordEnd = at
            while wordEnd <= #text and not text:sub(wordEnd, wordEnd):find("[ \t\n]") do wordEnd = wordEnd + 1 end
            if measure(text:sub(from + 1, wordEnd - 1)) > lineHeight then
                if not first then return at - 1 end
                local cut = breakInWord(from, wordEnd)
                if cut < wordEnd - 1 then return cut end
            end
            first = false
            local blanks = wordEnd
            while blanks <= #text and text:sub(blanks, blanks):find("[ \t]") do blanks = blanks + 1 end
            at = blanks
        end
        return nil
    end

    -- The start of the line the position (bytes before it) is on.
    local function lineOf(position)
        local start = 0
        for at = math.min(position, #text), 1, -1 do
            if text:sub(at, at) == "\n" then start = at break end
        end
        while true do
            local following = nextLine(start)
            if not following or following > position then return start end
            start = following
        end
    end

    -- The caret in view: the first line shown moves up to it, or down until
    -- the text to the caret fits the box.
    local function keepCaret()
        if not multiline then top = 0 return end
        local was = top
        if caret < top then top = lineOf(caret) end
        while measure(text:sub(top + 1, caret) .. CARET) > rows() * lineHeight do
            local following = nextLine(top)
            if not following then break end
            top = following
        end
        if top ~= was then trace("textbox: shows from " .. top) end
    end

    local function draw()
        local shown
        if withCaret and caret >= top then
            shown = text:sub(top + 1, caret) .. CARET .. text:sub(caret + 1)
        else
            shown = text:sub(top + 1)
        end
        if options.before and top == 0 then shown = options.before(text) .. shown end
        node:SetString(shown)
    end

    local function changed()
        keepCaret()
        draw()
        if options.changed then options.changed(text) end
    end

    function box:Text() return text end
    function box:Caret() return caret end

    function box:SetText(value)
        text = cut(value or "", limit)
        caret, top = #text, 0
        changed()
    end

    -- What does not fit is dropped, whole characters at a time, and said.
    function box:Insert(more)
        local room = limit - #text
        local taken = cut(more, math.max(0, room))
        if taken ~= "" then
            text = text:sub(1, caret) .. taken .. text:sub(caret + 1)
            caret = caret + #taken
            changed()
        end
        if #taken < #more and options.refused then options.refused() end
    end

    function box:Show(caretShown)
        withCaret = caretShown
        keepCaret()
        draw()
    end

    local function moveTo(position)
        caret = math.max(0, math.min(#text, position))
        keepCaret()
        draw()
        trace("textbox: caret " .. caret .. " of " .. #text)
    end

    -- A key: true when the box took it.
    function box:Key(pressed)
        local code = pressed.Code
        if code == KeyCode_Left then
            if caret > 0 then moveTo(previousChar(text, caret + 1) - 1) end
        elseif code == KeyCode_Right then
            if caret < #text then moveTo(nextChar(text, caret + 1) - 1) end
        elseif code == END then
            local following = nextLine(lineOf(caret))
            if following and text:sub(following, following) == "\n" then following = following - 1 end
            moveTo(following or #text)
        elseif code == KeyCode_Backspace then
            if caret == 0 then return true end
            local from = previousChar(text, caret + 1) - 1
            text = text:sub(1, from) .. text:sub(caret + 1)
            caret = from
            changed()
        elseif code == KeyCode_Delete then
            if caret >= #text then return true end
            text = text:sub(1, caret) .. text:sub(nextChar(text, caret + 1))
            changed()
        elseif code == KeyCode_Return then
            if not multiline then return false end
            box:Insert("\n")
        elseif pressed.Char ~= "" and code ~= KeyCode_Tab and code ~= KeyCode_Escape and
            not (code >= END and code <= KeyCode_Down) and not (code >= KeyCode_Home and code <= KeyCode_SwipeRight) then
            -- (The phone's keys and a finger's flicks come with their codes as Char.)
            box:Insert(pressed.Char)
        else
            return false
        end
        return true
    end

    -- A caret key the box keeps while it has the keys' focus: Left and Right walk
    -- the caret through the whole text and leave the box at its ends, as Up and
    -- Down do; Return stays in a box of several lines.
    function box:Holds(code)
        if code == KeyCode_Left then return caret > 0 end
        if code == KeyCode_Right then return caret < #text end
        if code == KeyCode_Return then return multiline end
        return code == END or code == KeyCode_Delete
    end

    -- A tap in the text puts the caret beside the character under the finger:
    -- before it on its first half as it is read (the right half of a
    -- right-to-left letter), after it on the other. Where each character shows
    -- comes from the node's own layout, so right-to-left text is placed as drawn.
    function box:TapAt(x, y)
        local ok, left, up = pcall(node.GetWorldCorner, node)
        if not ok then return end
        local line = math.max(0, math.floor((y - up) / lineHeight))
        local start = top
        for _ = 1, line do
            local following = nextLine(start)
            if not following then break end
            start = following
        end
        local stop = nextLine(start) or #text
        if text:sub(stop, stop) == "\n" then stop = stop - 1 end
        local wanted = x - left
        -- Text drawn ahead of the box's own (the To line's name) is not the box's.
        if options.before and start == 0 then wanted = wanted - node:MeasureWidth(options.before(text)) end
        -- The text as drawn, and the place in it (characters before) of the
        -- character at byte `at` of the text.
        local shownCaret = withCaret and caret >= top
        local drawn = shownCaret and (text:sub(top + 1, caret) .. CARET .. text:sub(caret + 1)) or text:sub(top + 1)
        local function count(part) return select(2, part:gsub("[^\128-\191]", "")) end
        local function placeOf(at) return count(text:sub(top + 1, at - 1)) + ((shownCaret and caret < at) and 1 or 0) end
        -- Whether a caret after the character at `at` (ending before `after`) shows at its left.
        local function endsOnTheLeft(at, after)
            local withIt = text:sub(top + 1, after - 1) .. CARET .. text:sub(after)
            local before = count(text:sub(top + 1, at - 1))
            return node:CharacterLeft(withIt, before + 1) < node:CharacterLeft(withIt, before)
        end
        local at = start + 1
        local lineLeft, lineRight, leftmost, rightmost
        while at <= stop do
            local after = nextChar(text, at)
            local place = placeOf(at)
            local from, to = node:CharacterLeft(drawn, place), node:CharacterRight(drawn, place)
            if from >= 0 then
                if wanted >= from and wanted < to then
                    local onLeftHalf = wanted < (from + to) / 2
                    moveTo(onLeftHalf == endsOnTheLeft(at, after) and after - 1 or at - 1)
                    return
                end
                if not lineLeft or from < lineLeft then lineLeft, leftmost = from, {at, after} end
                if not lineRight or to > lineRight then lineRight, rightmost = to, {at, after} end
            end
            at = after
        end
        -- Beside the line: the caret at the nearer end character's outer side.
        if not lineLeft then moveTo(start) return end
        local edge = wanted < lineLeft and leftmost or rightmost
        local outerIsLeft = wanted < lineLeft
        moveTo(outerIsLeft == endsOnTheLeft(edge[1], edge[2]) and edge[2] - 1 or edge[1] - 1)
    end

    -- A drag in the box scrolls its lines under the finger.
    local pressedAt, dragged = nil, false
    local function move()
        if not pressedAt then return end
        local by = pressedAt - Mouse.y
        if math.abs(by) < lineHeight then return end
        dragged = true
        if by > 0 then
            local following = nextLine(top)
            -- Not past where the last line shows at the foot.
            if following and measure(text:sub(top + 1)) > rows() * lineHeight then top = following end
        elseif top > 0 then
            top = lineOf(top - 1)
        end
        pressedAt = Mouse.y
        draw()
        trace("textbox: scrolled to " .. top)
    end
    local function up()
        if not pressedAt then return end
        pressedAt = nil
        Mouse.onMove:disconnect(move)
        Mouse.onUp:disconnect(up)
    end
    local function press()
        pressedAt, dragged = Mouse.y, false
        Mouse.onMove:connect(move)
        Mouse.onUp:connect(up)
    end
    area.onPress:connect(press)
    -- A release that ends a drag is no tap: the page asks.
    function box:Dragged() return dragged end

    if options.leaving then
        options.leaving:connect(function()
            up()
            area.onPress:disconnect(press)
        end)
    end
    draw()
    return box
end

return M
