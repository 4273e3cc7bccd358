--@include page_opening.lua
completeNavigation("people")
--@include back_and_home.lua
-- People: every contact, by the name each is filed under (a contact without one
-- by its last name, else its first, else its company), a row each with the
-- name and a number; a tap opens the contact. The letters down the right jump
-- to the names that begin with one ("#": those that begin with no letter A to
-- Z, which the store lists after Z). The list is the
-- store's live query: a contact added or deleted elsewhere shows or goes at
-- once. Favourites opens the favourite people; the phone's call shows in the
-- head while it is on.
--@include people_helpers.lua
--@include phone_call.lua

phoneCall("people", function(text)
    if PeopleListStatus then PeopleListStatus:SetString(text) end
end)

if PeopleFavourites then
    PeopleFavourites.onRelease:connect(function()
        trace("people: favourites")
        navigation:Navigate(URL("Trelin://favourites.page"))
    end)
end

-- The name a contact is filed under, as the store sorts it.
local function filedAs(contact)
    for _, read in ipairs({contact.GetFileAs, contact.GetLastName, contact.GetFirstName, contact.GetCompanyName}) do
        local text = optional(read(contact))
        if text ~= "" then return text end
    end
    return ""
end

-- What the row says under the name: a number to reach the person on, else the
-- company, else an address.
local function detail(contact)
    for _, read in ipairs({contact.GetMobileTelephoneNumber, contact.GetHomeTelephoneNumber,
                           contact.GetBusinessTelephoneNumber, contact.GetCarTelephoneNumber,
                           contact.GetPagerNumber, contact.GetCompanyName, contact.GetEmail1Address}) do
        local text = optional(read(contact))
        if text ~= "" then return text end
    end
    return ""
end

if PeopleRows and pcall(require, "contacts_database_svc") then
    local scroll = require("listscroll")
    local sort = MailSortBy()
    sort:SORTBY("FileAs", SortDirection_Ascending)
    local people = ContactDatabase_Instance():Select(nil, sort)
    local generator = LibraryGeneratorPoomContact(people, PeopleRows:GetMovie(), "pages", FIGURES.PEOPLE_ROW)
    -- A row scrolled away serves the next row that comes into view.
    generator.RecycleItems = true
    local layout = TileLayout()
    layout:SetItemSize(416, FIGURES.ROW_H, 0)
    local scroller = scroll.Attach(PeopleRows, layout, request.NavigateOutTo)

    local function contactOf(node)
        local ok, contact = pcall(generator.GetDataForItem, generator, node)
        return ok and contact or nil
    end
    local function open(node)
        local contact = contactOf(node)
        if not contact then return end
        trace("people: open " .. contactName(contact))
        navigation:Navigate(URL("Trelin://contact.page?id=" .. contact.ID))
    end

    local parts = {PeopleRowBar = false, PeopleRowName = false, PeopleRowDetail = false}
    -- Each row's clip calls this when it loads, also when a reused row loads
    -- again for another contact: everything it shows is set here every time.
    function ShowPeopleRow(row)
        local contact = contactOf(row)
        if not contact then return end
        scroll.FindParts(row, parts)
        local name = contactName(contact)
        if name == "" then name = "No name" end
        local line = detail(contact)
        if parts.PeopleRowName then parts.PeopleRowName:SetString(name) end
        if parts.PeopleRowDetail then parts.PeopleRowDetail:SetString(line) end
        trace("people: row " .. name .. " | " .. line)
        if parts.PeopleRowBar then scroller:OnTap(parts.PeopleRowBar, open) end
        scroll.LetGo(parts)
    end

    local function counted()
        local count = people:GetCount()
        if PeopleListEmpty then PeopleListEmpty:SetVisible(count == 0) end
        trace("people: " .. count .. " contacts")
    end
    for _, event in ipairs({people.ItemsAdded, people.ItemsRemoved, people.CollectionReset}) do
        event:connect(counted)
    end

    PeopleRows:SetLayout(layout)
    PeopleRows:SetGenerator(generator)
    counted()

    -- The first byte of the filed-as name, a to z as A to Z, and any other
    -- beginning as "[", just after Z: the store's order compares names so.
    local function initial(contact)
        local byte = string.byte(filedAs(contact), 1) or 0
        if byte >= 97 and byte <= 122 then byte = byte - 32 end
        if byte < 65 or byte > 90 then return 91 end
        return byte
    end
    -- The first row whose name does not begin before `letter`: a search over
    -- the sorted list reads a handful of contacts, whatever their number.
    local function firstFrom(letter)
        local target = string.byte(letter)
        local low, high = 0, people:GetCount()
        while low < high do
            local middle = math.floor((low + high) / 2)
            local contact = people:GetItem(middle)
            if contact and initial(contact) < target then low = middle + 1 else high = middle end
        end
        return low
    end
    local LETTERS = FIGURES.LETTERS
    for i = 1, #LETTERS do
        local letter = LETTERS:sub(i, i)
        local node = _G["PeopleLetter" .. (letter == "#" and "Other" or letter)]
        if node then
            node.onRelease:connect(function()
                -- After Z: every name that begins with no letter A to Z.
                local index = firstFrom(letter == "#" and "[" or letter)
                local count = people:GetCount()
                trace("people: letter " .. letter .. " at " .. index .. " of " .. count)
                if count == 0 then return end
                scroller:JumpTo(math.min(index, count - 1))
            end)
        end
    end
end

-- Keys: what a finger taps here, line by line, for the arrows and Return. The
-- letters are one line, Left and Right along them, above the list they jump.
local letterLine = {}
local letters = FIGURES.LETTERS
for i = 1, #letters do
    local letter = letters:sub(i, i)
    letterLine[#letterLine + 1] = _G["PeopleLetter" .. (letter == "#" and "Other" or letter)] or false
end
require("focus").Attach(request.NavigateOutTo, {{PeopleFavourites}, letterLine, PeopleRows})
