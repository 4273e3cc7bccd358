--@include page_opening.lua
completeNavigation("operator")
--@include back_and_home.lua
--@include people_helpers.lua
-- Operator services: the operator's downloads categories, each with its current
-- thumbnail, its picture and title (a tap launches the category), a notice of new content, and the
-- upload state of the sample photos. Without the operator's libraries the page
-- says that the services are not available.
local function set(node, value)
    if node then node:SetString(value) end
end

-- The operator's own home page: ticker, logo, favourite people and bookmarks.
if OperatorHomeEntry then
    OperatorHomeEntry.onRelease:connect(function()
        trace("operator: to operator home")
        navigation:Navigate(URL("Trelin://operatorhome.page"))
    end)
end

if not pcall(require, "ambrel_svc") then
    set(OperatorStatus, "The operator services are not available")
    trace("operator: no service")
    return
end

local downloads = AmbrelDownloadsWrapper()
local categories, generator, layout, scroller = nil, nil, nil, nil

local UPLOADS = {[-1] = "not available", [0] = "not uploaded", [1] = "waiting to upload", [2] = "uploaded"}

local function showUploads()
    for i, path in ipairs({FIGURES.PHOTOS}) do
        local status = AmbrelPhotos_GetStatus(path)
        local name = string.match(path, "[^\\]+$")
        set(_G["OperatorUpload" .. (i - 1)], name .. ": " .. (UPLOADS[status] or ("status " .. status)))
        trace("operator: upload " .. name .. " " .. status)
    end
end

-- The library tells of new content once; a row still marked NEW keeps the notice.
local function showNotice()
    local fresh = downloads:NewContentAvailable()
    local newRows = 0
    if categories then
        for i = 0, categories:GetCount() - 1 do
            if categories:GetItem(i):GetThubmnailIsNew() then newRows = newRows + 1 end
        end
    end
    local notice = (fresh or newRows > 0) and "New downloads are waiting" or "Nothing new"
    set(OperatorNotice, notice)
    trace("operator: new content " .. tostring(fresh) .. ", rows new " .. newRows .. ": " .. notice)
end

local function showCategories()
    categories = downloads:GetCategories()
    local count = categories:GetCount()
    for i = 0, count - 1 do downloads:GetNextThumbnail(categories:GetItem(i)) end
    set(OperatorEmpty, count == 0 and "The operator services are not available" or "")
    trace("operator: categories " .. count .. (count > 0 and (" first " .. categories:GetItem(0):GetCategoryName()) or ""))
    if not (OperatorCategories and LibraryGeneratorAmbrelCategory) then return end
    if generator then
        generator.Collection = categories
        return
    end
    generator = LibraryGeneratorAmbrelCategory(categories, OperatorCategories:GetMovie(), "pages", FIGURES.OPERATOR_ROW)
    generator.RecycleItems = false
    layout = TileLayout()
    layout:SetItemSize(440, FIGURES.ROW_H, 0)
    scroller = require("listscroll").Attach(OperatorCategories, layout, request.NavigateOutTo)
    OperatorCategories:SetLayout(layout)
    OperatorCategories:SetGenerator(generator)
end

-- Each row's clip calls this when it loads.
function ShowOperatorRow(row)
    local category = generator and generator:GetDataForItem(row._parent)
    if not category then return end
    local name = category:GetCategoryName()
    set(findNode(row, "OperatorRowName"), name)
    set(findNode(row, "OperatorRowThumbnail"), category:GetThumbnailTitle())
    set(findNode(row, "OperatorRowCopyright"), category:GetThumbnailCopyright())
    set(findNode(row, "OperatorRowNew"), category:GetThubmnailIsNew() and "NEW" or "")
    -- The thumbnail itself beside its title; a row whose picture is missing shows the title alone.
    local picture = findNode(row, "OperatorRowPicture")
    if picture then
        local path, image = category:GetThumbnailIcon(), Image()
        local loaded = path ~= "" and image:LoadFile(path)
        if loaded then picture:SetTexture(image) end
        picture:SetVisible(loaded and true or false)
        trace("operator: thumbnail " .. name .. " " .. (loaded and path or "none"))
    end
    trace("operator: row " .. name .. " " .. category:GetThumbnailTitle())
    local bar = findNode(row, "OperatorRowBar")
    if bar and scroller then
        scroller:OnTap(bar, function()
            local launched = downloads:LaunchCategory(category)
            set(OperatorStatus, launched and ("Opening " .. name) or ("Could not open " .. name))
            trace("operator: launch " .. name .. " " .. tostring(launched))
        end)
    end
end

if OperatorNext then
    OperatorNext.onRelease:connect(function()
        if not categories then return end
        for i = 0, categories:GetCount() - 1 do downloads:SetNextThumbnail(categories:GetItem(i)) end
        trace("operator: next thumbnails")
        showCategories()
        showNotice()
    end)
end

if OperatorUpdate then
    OperatorUpdate.onRelease:connect(function()
        local updated = downloads:UpdateNow()
        set(OperatorStatus, updated and "Updated" or "Could not update")
        trace("operator: update " .. tostring(updated))
        showCategories()
        showNotice()
    end)
end

showCategories()
showNotice()
showUploads()
trace("operator: page script ran")

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {{OperatorHomeEntry}, {OperatorUpdate}, OperatorCategories, OperatorNext})
