--@include page_opening.lua
completeNavigation("favourites")
--@include back_and_home.lua
-- Favourites: the favourite contacts as tiles with their pictures; a tile opens
-- the contact's page, and the phone's call shows beside the heading while it is
-- on. The tiles follow the store: a favourite added or removed
-- elsewhere rebuilds them.
--@include people_helpers.lua
--@include phone_call.lua

-- The phone's call shows here too: a tile leads to a page that calls.
phoneCall("favourites", function(text)
    if PeopleStatus then PeopleStatus:SetString(text) end
end)

if PeopleTiles and pcall(require, "contacts_database_svc") then
    local where = ContactWhereCondition()
    where:SetCondition("QxvFavorite", Operator_Equals, true)
    local favourites = ContactDatabase_Instance():Select(where, nil)
    if favourites then
        local generator = LibraryGeneratorPoomContact(favourites, PeopleTiles:GetMovie(), "pages", FIGURES.PERSON_TILE)
        generator.RecycleItems = false
        local layout = TileLayout()
        local scroller = nil
        -- Each tile's clip calls this when it loads: its contact's name and picture.
        function ShowPersonTile(tile)
            local contact = generator:GetDataForItem(tile._parent)
            if not contact then return end
            local name, id = contactName(contact), contact.ID
            local label = findNode(tile, "TileName")
            if label then label:SetString(name) end
            -- A picture that does not decode leaves the tile's plain square.
            local shown = "no picture"
            local picture = contact:GetPicture()
            local square = findNode(tile, "TilePicture")
            if square and picture:HasValue() then
                local texture = picture:GetValue()
                square:SetColor(Color(255, 255, 255))
                square:SetTexture(texture.Texture)
                square.TextureCoords:Set(texture.UV)
                shown = "picture"
            end
            trace("favourites: tile " .. name .. " (" .. shown .. ")")
            local back = findNode(tile, "TileBack")
            if back and navigation and scroller then
                scroller:OnTap(back, function()
                    trace("favourites: open " .. name)
                    navigation:Navigate(URL("Trelin://contact.page?id=" .. id))
                end)
            end
        end
        -- The page says so when there is no favourite, also once the last one goes.
        local function empty()
            if PeopleEmpty then PeopleEmpty:SetVisible(favourites:GetCount() == 0) end
        end
        for _, event in ipairs({favourites.ItemsAdded, favourites.ItemsRemoved, favourites.CollectionReset}) do
            event:connect(empty)
        end
        layout:SetItemSize(FIGURES.TILE_W, FIGURES.TILE_H, 0)
        scroller = require("listscroll").Attach(PeopleTiles, layout, request.NavigateOutTo)
        PeopleTiles:SetLayout(layout)
        PeopleTiles:SetGenerator(generator)
        empty()
        trace("favourites: " .. favourites:GetCount() .. " contacts")
    end
end

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {PeopleTiles})
