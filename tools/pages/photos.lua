local request = _request
local application = _application
local navigation = application and application.Navigation

request.NavigateInFrom:connect(function(direction)
    trace("photos: navigate in from " .. direction)
    request:NavigateComplete()
end)
request.NavigateOutTo:connect(function(direction)
    trace("photos: navigate out to " .. direction)
    request:NavigateComplete()
end)

-- Back, or home when there is nothing to go back to (a page opened from outside).
local function back()
    if not navigation:NavigateBack() then navigation:NavigateHome() end
end
--@include back_and_home.lua
--@include media_helpers.lua
-- Photos: the album's pictures and videos as thumbnails. Opening the page has
-- the indexer list the pictures folder again; the grid follows when it is done.
local function say(text)
    set(PhotosStatus, text)
    if text ~= "" then trace("photos: says " .. text) end
end

if not pcall(require, "camera_album_svc") then
    say("The photo album is not available")
    trace("photos: no service")
    return
end

local album = QxvCameraAlbum()
local data = VectorNotifyint()  -- the items' indexes, one a tile
local listed = 0
local generator, layout, scroller = nil, nil, nil

local function fill()
    local count = album:GetImageCount()
    -- Every tile is made again: an item's place may now hold another picture.
    while listed > 0 do data:pop_back(); listed = listed - 1 end
    while listed < count do data:push_back(listed); listed = listed + 1 end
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

-- Each tile's clip calls this when it loads: its item's thumbnail and name. The
-- album has one image for every thumbnail; each tile keeps the texture made from it.
function ShowPhotoTile(tile)
    local value = generator and generator:GetDataForItem(tile._parent)
    if not value then return end
    local index = -1
    for i = 0, listed - 1 do
        if swig_equals(generator:GetData(i), value) then index = i; break end
    end
    if index < 0 then return end
    local path = album:GetImageFilePath(index)
    local name = string.match(path, "([^\\]+)$") or path
    set(findNode(tile, "PhotoTileName"), (album:IsItemPlayable(index) and "▶ " or "") .. name)
    local picture = findNode(tile, "PhotoTileImage")
    local image = album:GetThumbnailImage(index)
    local texture = image and image:GetWidth() > 0 and image:GetTexture()
    if picture and texture then
        picture:SetColor(Color(255, 255, 255))
        picture:SetTexture(texture)
        trace("photos: thumbnail " .. index .. " " .. name .. " " .. album:GetActualWidth() .. "x" ..
              album:GetActualHeight())
    else
        trace("photos: no thumbnail for " .. index .. " " .. name)
    end
end

local function updated()
    trace("photos: the album changed")
    fill()
end
album.OnDBUpdate:connect(updated)
request.NavigateOutTo:connect(function() album.OnDBUpdate:disconnect(updated) end)

-- Mode 2: the list as it is now, and the indexer started to bring it up to date.
if not album:Init(2) then say("The photo album could not be opened") end
fill()
trace("photos: page script ran")
