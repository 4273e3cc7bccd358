--@include page_opening.lua
completeNavigation("photos")

-- Back: from a picture to the album, else as every page goes back.
local closePicture = function() return false end
local backFromPage = back
local function back()
    if closePicture() then return end
    backFromPage()
end
--@include back_and_home.lua
--@include media_helpers.lua
-- Photos: the album's pictures and videos as thumbnails. Opening the page has
-- the indexer list the pictures folder again; the grid follows when it is done.
-- Thumbnails and pictures are made on the album's own thread: the page shows at
-- once and each tile fills when its thumbnail comes; a tapped photo opens large,
-- upright, over the album, so Back finds the grid where it was; a tapped video
-- plays there (without sound), and again on a tap once it has stopped; a swipe
-- sideways goes to the next or previous item.
local function say(text)
    set(PhotosStatus, text)
    if text ~= "" then trace("photos: says " .. text) end
end

local focusKeys = nil -- the keys' focus (below): its mark hides under the view
local openedByKey = false -- the item open was opened by Return
local function showView(shown)
    for _, part in ipairs({PhotoView or false, PhotoViewImage or false, PhotoViewName or false}) do
        if part then part:SetVisible(shown) end
    end
    if focusKeys then focusKeys:Look() end
end
showView(false)

if not pcall(require, "camera_album_svc") then
    say("The photo album is not available")
    trace("photos: no service")
    return
end

local album = QxvCameraAlbum()
local data = VectorNotifyint()  -- the items' indexes, one a tile
local listed = 0
local generator, layout, scroller = nil, nil, nil
local tiles = {}       -- index -> the tile waiting for (or showing) its thumbnail
local viewing = nil    -- the path of the picture (or video) open, if any
local viewIndex = nil  -- its place in the album
local viewVideo = false -- whether it plays
local playing = nil    -- the video played: the frame it waits for, its timer
local paths = {}       -- index -> the path listed there, to tell a reload that changed nothing
local stamps = {}      -- index -> its file's size and time as listed, to tell a file replaced in place
local asking = nil     -- the tiles' indexes of this turn, with the timer that asks them
local dropAsking       -- forgets them (below)

local function fill()
    local count = album:GetImageCount()
    -- Every tile is made again: an item's place may now hold another picture. A
    -- picture or video open stays.
    album:CancelThumbnails()
    dropAsking()
    tiles = {}
    while listed > 0 do data:pop_back(); listed = listed - 1 end
    while listed < count do data:push_back(listed); listed = listed + 1 end
    paths, stamps = {}, {}
    -- The item open may stand elsewhere now: its place follows it, for the next
    -- and previous items and for the tile the keys' focus goes back to. Gone from
    -- the album, the place it had stays (within the album).
    local moved = nil
    for i = 0, count - 1 do
        paths[i] = album:GetImageFilePath(i)
        stamps[i] = album:GetImageFileStamp(i)
        if viewing and paths[i] == viewing then moved = i end
    end
    if viewIndex then viewIndex = moved or math.max(0, math.min(viewIndex, count - 1)) end
    set(PhotosCount, count == 1 and "1 item" or (count .. " items"))
    set(PhotosEmpty, count == 0 and "No pictures yet" or "")
    trace("photos: list " .. count .. (count > 0 and (" first " .. album:GetImageFilePath(0)) or ""))
    if not PhotosGrid or generator then
        if scroller then scroller:Top() end
        return
    end
    generator = LibraryGeneratorint(data, PhotosGrid:GetMovie(), "pages", FIGURES.PHOTO_TILE)
    generator.RecycleItems = false
    layout = TileLayout()
    layout:SetItemSize(FIGURES.TILE_W, FIGURES.TILE_H, 0)
    scroller = require("listscroll").Attach(PhotosGrid, layout, request.NavigateOutTo)
    PhotosGrid:SetLayout(layout)
    PhotosGrid:SetGenerator(generator)
end

local function nameOf(path)
    return string.match(path, "([^\\]+)$") or path
end

-- The picture large: asked of the album's thread, shown when it comes. A video
-- plays there, a frame at a time, each asked when the one before has had its time.
local function openPicture(index)
    if viewing or not PhotoViewImage then return end
    local path = album:GetImageFilePath(index)
    if path == "" then return end
    local video = album:GetImageFileType(index) == 1
    viewing, viewIndex, viewVideo = path, index, video
    set(PhotoViewName, nameOf(path))
    PhotoViewImage:SetColor(Color(8, 10, 12))
    showView(true)
    if video then
        trace("photos: plays " .. nameOf(path))
        playing = {frame = 0}
        if not album:RequestVideoFrame(path, FIGURES.VIEW_W, FIGURES.VIEW_H, 0) then
            set(PhotoViewName, nameOf(path) .. ": cannot be played")
        end
        return
    end
    trace("photos: opens " .. nameOf(path))
    if not album:RequestPicture(path, FIGURES.VIEW_W, FIGURES.VIEW_H) then
        set(PhotoViewName, nameOf(path) .. ": cannot be shown")
    end
end

local function stopPlaying()
    if playing and playing.timer then playing.timer:Stop() end
    playing = nil
end

closePicture = function()
    if not viewing then return false end
    stopPlaying()
    viewing = nil
    showView(false)
    trace("photos: back to the album")
    -- Opened by the keys, the keys' focus is on the tile of what was shown last
    -- (where the album lists it now).
    local tile = openedByKey and viewIndex and tiles[viewIndex]
    local back = tile and findNode(tile, "PhotoTileBack")
    if back and focusKeys then pcall(focusKeys.Focus, focusKeys, back) end
    return true
end

-- The album image, centred in the view; its size, or nil when it holds nothing.
local function showLarge()
    local image = album:GetAlbumImage()
    local texture = image:GetWidth() > 0 and image:GetTexture()
    if not texture then return nil end
    local width, height = image:GetWidth(), image:GetHeight()
    PhotoViewImage.Size.width = width
    PhotoViewImage.Size.height = height
    PhotoViewImage.Position:Set(Vector3((FIGURES.PAGE_W - width) / 2, -(FIGURES.VIEW_Y + (FIGURES.VIEW_H - height) / 2), 0))
    PhotoViewImage:SetColor(Color(255, 255, 255))
    PhotoViewImage:SetTexture(texture)
    return width, height
end

local function pictureReady(made)
    if not viewing or playing then return end
    local width, height = nil, nil
    if made == 1 then width, height = showLarge() end
    if not width then
        set(PhotoViewName, nameOf(viewing) .. ": cannot be shown")
        trace("photos: no picture for " .. nameOf(viewing))
        return
    end
    trace("photos: picture " .. nameOf(viewing) .. " " .. width .. "x" .. height)
end

local function frameReady(frame)
    -- A frame of a video closed meanwhile, or of one played before, is not shown.
    if not viewing or not playing or (frame >= 0 and frame ~= playing.frame) then return end
    local name = nameOf(viewing)
    local width, height = nil, nil
    if frame >= 0 then width, height = showLarge() end
    if not width then
        if playing.frame == 0 then
            set(PhotoViewName, name .. ": cannot be played")
            trace("photos: cannot play " .. name)
        else
            set(PhotoViewName, name .. ": played to the end")
            trace("photos: played " .. name .. ", " .. playing.frame .. " frames")
        end
        playing = nil
        return
    end
    if frame == 0 then trace("photos: video " .. name .. " " .. width .. "x" .. height) end
    playing.frame = frame + 1
    local wait = timer(math.max(album:GetVideoFrameDuration(), 10) / 1000)
    playing.timer = wait
    wait.OnElapsed:connect(function()
        wait:Stop()
        if playing and playing.timer == wait and viewing then
            album:RequestVideoFrame(viewing, FIGURES.VIEW_W, FIGURES.VIEW_H, playing.frame)
        end
    end)
end

-- On the item open, a sideways swipe opens the album's next item (to the left)
-- or the one before (to the right); a tap on a video that has stopped plays it again.
local SWIPE, WOBBLE = 60, 12
local pressAt = nil
local function step(by)
    local to = viewIndex and viewIndex + by
    if not to or to < 0 or to >= album:GetImageCount() then
        trace("photos: no " .. (by > 0 and "next" or "previous") .. " item")
        return
    end
    stopPlaying()
    viewing = nil
    trace("photos: " .. (by > 0 and "next" or "previous") .. " item " .. to)
    openPicture(to)
end
local function playAgain()
    if not (viewing and viewVideo) or playing then return end
    trace("photos: plays again " .. nameOf(viewing))
    set(PhotoViewName, nameOf(viewing))
    playing = {frame = 0}
    if not album:RequestVideoFrame(viewing, FIGURES.VIEW_W, FIGURES.VIEW_H, 0) then
        set(PhotoViewName, nameOf(viewing) .. ": cannot be played")
    end
end
-- The finger's lift is read from the mouse itself: a flick the shell turns into
-- a swipe key ends without a release on the photo (a page's focus may take the
-- key), and the mouse hears the lift either way.
local function lifted()
    local from = pressAt
    pressAt = nil
    if not (from and viewing) then return end
    local dx, dy = Mouse.x - from.x, Mouse.y - from.y
    if math.abs(dx) >= SWIPE and math.abs(dx) > math.abs(dy) then
        step(dx < 0 and 1 or -1)
    elseif math.abs(dx) <= WOBBLE and math.abs(dy) <= WOBBLE then
        playAgain()
    end
end
for _, part in ipairs({PhotoView or false, PhotoViewImage or false}) do
    if part then
        part.onPress:connect(function()
            pressAt = viewing and {x = Mouse.x, y = Mouse.y} or nil
        end)
    end
end
Mouse.onUp:connect(lifted)
-- The keys on the item open: Left and Right step as a swipe to the right and to
-- the left do.
local function viewKey(pressed)
    if not viewing or pressed.Repeat then return end
    if pressed.Code == KeyCode_Left then step(-1)
    elseif pressed.Code == KeyCode_Right then step(1)
    end
end
Keyboard.onKeyDown:connect(viewKey)
request.NavigateOutTo:connect(function()
    Mouse.onUp:disconnect(lifted)
    Keyboard.onKeyDown:disconnect(viewKey)
end)

-- The tiles that came in one turn, asked together in the grid's order: the list
-- view makes them from the last one back, and the album's thread would start on
-- the first asked (the bottom right) before the rest were in.
dropAsking = function()
    if asking then asking.timer:Stop() end
    asking = nil
end
local function askThumbnail(index)
    if not asking then
        local ask = timer(0.001)
        asking = {timer = ask, indexes = {}}
        ask.OnElapsed:connect(function()
            ask:Stop()
            if not asking or asking.timer ~= ask then return end
            local indexes = asking.indexes
            asking = nil
            table.sort(indexes)
            for _, i in ipairs(indexes) do album:RequestThumbnail(i) end
        end)
    end
    table.insert(asking.indexes, index)
end

-- Each tile's clip calls this when it loads: its item's name at once, its
-- thumbnail when the album's thread has made it.
function ShowPhotoTile(tile)
    local value = generator and generator:GetDataForItem(tile._parent)
    if not value then return end
    local index = -1
    for i = 0, listed - 1 do
        if swig_equals(generator:GetData(i), value) then index = i; break end
    end
    if index < 0 then return end
    local path = album:GetImageFilePath(index)
    set(findNode(tile, "PhotoTileName"), (album:IsItemPlayable(index) and "▶ " or "") .. nameOf(path))
    tiles[index] = tile
    askThumbnail(index)
    for _, part in ipairs({"PhotoTileBack", "PhotoTileImage"}) do
        local node = findNode(tile, part)
        if node and scroller then
            scroller:OnTap(node, function()
                openedByKey = require("focus").keyTap
                openPicture(index)
            end)
        end
    end
end

local function thumbnailReady(index)
    local tile = tiles[index]
    if not tile then return end
    local name = nameOf(album:GetImageFilePath(index))
    local picture = findNode(tile, "PhotoTileImage")
    local image = album:GetAlbumImage()
    local texture = image:GetWidth() > 0 and image:GetTexture()
    if picture and texture then
        picture:SetColor(Color(255, 255, 255))
        picture:SetTexture(texture)
        trace("photos: thumbnail " .. index .. " " .. name .. " " .. album:GetActualWidth() .. "x" ..
              album:GetActualHeight())
    else
        trace("photos: no thumbnail for " .. index .. " " .. name)
    end
end

-- Whether the album lists what the tiles show, item for item.
local function listedAsShown()
    local count = album:GetImageCount()
    if count ~= listed then return false end
    for i = 0, count - 1 do
        if paths[i] ~= album:GetImageFilePath(i) then return false end
    end
    return true
end

-- The tiles whose file was replaced under the same name since it was listed:
-- each keeps its place and its old picture until the new thumbnail comes.
local function remakeReplaced()
    for i = 0, listed - 1 do
        local stamp = album:GetImageFileStamp(i)
        if stamp ~= stamps[i] then
            stamps[i] = stamp
            trace("photos: " .. nameOf(paths[i]) .. " changed")
            if tiles[i] then askThumbnail(i) end
        end
    end
end

-- The indexer's list, each time the page opens: the tiles stay (with their
-- thumbnails) when it lists what they show, rather than going grey to be made
-- again; only a file replaced in place has its thumbnail made again.
local function updated()
    if generator and listedAsShown() then
        trace("photos: the album is as shown")
        remakeReplaced()
        return
    end
    trace("photos: the album changed")
    fill()
end
album.OnDBUpdate:connect(updated)
album.OnThumbnailReady:connect(thumbnailReady)
album.OnPictureReady:connect(pictureReady)
album.OnVideoFrameReady:connect(frameReady)
request.NavigateOutTo:connect(function()
    stopPlaying()
    dropAsking()
    album.OnDBUpdate:disconnect(updated)
    album.OnThumbnailReady:disconnect(thumbnailReady)
    album.OnPictureReady:disconnect(pictureReady)
    album.OnVideoFrameReady:disconnect(frameReady)
    album:CancelRequests()
end)

-- Mode 2: the list as it is now, and the indexer started to bring it up to date.
if not album:Init(2) then say("The photo album could not be opened") end
fill()
trace("photos: page script ran")

-- Keys: what a finger taps here, line by line, for the arrows and Return.
focusKeys = require("focus").Attach(request.NavigateOutTo, {PhotosGrid}, {PhotoView})
