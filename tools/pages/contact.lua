--@include page_opening.lua
completeNavigation("contact")
-- Contact: one contact's name, picture and numbers (the page's "id" parameter
-- names it). A number row calls that number; the Call button and the right
-- softkey call the contact's preferred number. A contact without a number has
-- no Call button. The phone's call shows on the page, whoever placed it, and
-- when it has ended; while it is on, the button and softkey say so and place none.
--@include people_helpers.lua

local contact = nil
-- The numbers shown, in the page's order, each with its property, which the page
-- keeps for as long as its list may read it: a property collection need not hold
-- on to what it lists.
local shown = {}

local function say(text)
    if PersonStatus then PersonStatus:SetString(text) end
end

--@include phone_call.lua

-- The phone holds one call, whoever placed it: while one is on the page shows
-- it, and a tap places no other.
local phone = nil
local placed = nil -- the number last called from here, and its label
local gone = false -- the contact was deleted while the page showed it
local function call(method, number, label)
    if gone then
        trace("contact: deleted, not calling " .. number)
        say("This contact was deleted")
        return
    end
    phone.Place(number, function()
        if contact and contact:ConnectVia(method) then
            placed = {number = number, label = label}
            trace("contact: calling " .. number)
        else
            trace("contact: could not call " .. number)
            say("Could not call " .. number)
        end
    end)
end

local labels = {}

-- The preferred number when it is one of the numbers, else the first number.
local function callPreferred()
    if gone then return call(nil, "", "") end
    if #shown == 0 then
        trace("contact: no number to call")
        say("No number to call")
        return
    end
    local preferred = contact:GetDefaultContactMethodID()
    for _, entry in ipairs(shown) do
        if entry.method == preferred then return call(entry.method, entry.number, labels[entry.method] or "") end
    end
    call(shown[1].method, shown[1].number, labels[shown[1].method] or "")
end

if pcall(require, "contacts_database_svc") then
    local methods = {
        {ContactPropertyID_MobileTelephoneNumber, "Mobile"},
        {ContactPropertyID_HomeTelephoneNumber, "Home"},
        {ContactPropertyID_BusinessTelephoneNumber, "Work"},
        {ContactPropertyID_HomeTelephoneNumber2, "Home 2"},
        {ContactPropertyID_BusinessTelephoneNumber2, "Work 2"},
        {ContactPropertyID_CompanyTelephoneNumber, "Company"},
        {ContactPropertyID_AssistantTelephoneNumber, "Assistant"},
        {ContactPropertyID_PagerNumber, "Pager"},
        {ContactPropertyID_CarTelephoneNumber, "Car"},
        {ContactPropertyID_RadioTelephoneNumber, "Radio"},
    }
    local id = request.URL.Parameters:GetParameter("id")
    contact = ContactDatabase_Instance():GetContactByID(id)
    if not contact then
        if PersonName then PersonName:SetString("No such contact") end
        trace("contact: no contact " .. id)
    else
        local name = contactName(contact)
        if PersonName then PersonName:SetString(name) end
        if PersonCompany then PersonCompany:SetString(optional(contact:GetCompanyName())) end
        local picture = contact:GetPicture()
        if PersonPhoto and picture:HasValue() then
            local texture = picture:GetValue()
            PersonPhoto:SetColor(Color(255, 255, 255))
            PersonPhoto:SetTexture(texture.Texture)
            PersonPhoto.TextureCoords:Set(texture.UV)
        end
        local numbers, properties = ContactPropertyCollection_CreateInstance(), {}
        for _, method in ipairs(methods) do
            labels[method[1]] = method[2]
            local property = ContactProperty(method[1])
            properties[#properties + 1] = property
            numbers:AddProperty(property)
        end
        contact:GetProps(numbers)
        numbers:ClearEmptyProperties()
        for _, property in ipairs(properties) do
            if property:HasValue() then
                shown[#shown + 1] = {method = property:GetPropertyID(), number = property:GetString(), property = property}
            end
        end
        trace("contact: " .. name .. " with " .. #shown .. " numbers")

        if PersonNumbers then
            local generator = LibraryGeneratorContactProperty(numbers, PersonNumbers:GetMovie(), "pages", FIGURES.NUMBER_ROW)
            generator.RecycleItems = false
            local layout = TileLayout()
            local scroller = nil
            -- Each row's clip calls this when it loads.
            function ShowNumberRow(row)
                local property = generator:GetDataForItem(row._parent)
                if not property then return end
                local method, number = property:GetPropertyID(), property:GetString()
                local label = labels[method] or ""
                local text = findNode(row, "NumberLabel")
                if text then text:SetString(label) end
                text = findNode(row, "NumberValue")
                if text then text:SetString(number) end
                trace("contact: number " .. label .. " " .. number)
                local bar = findNode(row, "NumberBar")
                if bar and scroller then scroller:OnTap(bar, function() call(method, number, label) end) end
            end
            layout:SetItemSize(432, 56, 0)
            scroller = require("listscroll").Attach(PersonNumbers, layout, request.NavigateOutTo)
            PersonNumbers:SetLayout(layout)
            PersonNumbers:SetGenerator(generator)
        end
    end
end

-- Calling needs a number: without one the page offers none.
local callable = #shown > 0
if CallButton then
    CallButton:SetVisible(callable)
    if CallButtonLabel then CallButtonLabel:SetVisible(callable) end
    if callable then CallButton.onRelease:connect(function() callPreferred() end) end
end
if contact and not callable then say("No number to call") end

-- The page's own numbers are named by their labels, as the page shows them.
local function nameCall(number)
    if placed and placed.number == number then
        return (placed.label ~= "" and (placed.label .. " ") or "") .. number
    end
    for _, entry in ipairs(shown) do
        if entry.number == number then
            local label = labels[entry.method] or ""
            return (label ~= "" and (label .. " ") or "") .. number
        end
    end
    return nil
end

-- The softkeys belong to the page in front: a page on its way out leaves them.
local front = true
request.NavigateOutTo:connect(function() front = false end)
local function offer(on)
    if gone then return end
    local word = on and "On a call" or "Call"
    if CallButtonLabel then CallButtonLabel:SetString(word) end
    if CallButton then CallButton:SetColor(on and Color(96, 110, 100) or Color(40, 170, 70)) end
    if application and front then application:SetRightSoftkey(Softkey(word, function() callPreferred() end)) end
end
if application then
    application:SetLeftSoftkey(Softkey("Back", function() back() end))
    if not callable then application:SetRightSoftkey(Softkey("Home", function() navigation:NavigateHome() end)) end
end
phone = phoneCall("contact", say, nameCall, callable and offer or nil)

local focusKeys = nil -- the keys' focus (below)

-- A contact deleted elsewhere while the page shows it: the page says so and
-- offers nothing more to do with it; Back leads on.
if contact and pcall(require, "contacts_database_svc") then
    local id = tostring(contact.ID)
    local store = ContactDatabase_Instance()
    local function deleted(oid)
        if gone or tostring(oid) ~= id then return end
        gone = true
        trace("contact: deleted " .. id)
        if PersonNumbers then PersonNumbers:SetVisible(false) end
        for _, node in ipairs({CallButton, CallButtonLabel, TextButton, TextButtonLabel}) do
            if node then node:SetVisible(false) end
        end
        if PersonCompany then PersonCompany:SetString("") end
        say("This contact was deleted")
        -- The keys' mark goes with what it was round.
        if focusKeys then focusKeys:Look() end
        if application and front then
            application:SetRightSoftkey(Softkey("Home", function() navigation:NavigateHome() end))
        end
    end
    store.OnContactDeleted:connect(deleted)
    request.NavigateOutTo:connect(function() store.OnContactDeleted:disconnect(deleted) end)
end

-- A text to the contact, written on the compose page, which finds the contact's
-- text-message address (else its mobile number). Offered when it has one.
local textable = contact ~= nil and
                 (optional(contact:GetSMS()) ~= "" or optional(contact:GetMobileTelephoneNumber()) ~= "")
if TextButton then
    TextButton:SetVisible(textable)
    if TextButtonLabel then TextButtonLabel:SetVisible(textable) end
    if textable then
        TextButton.onRelease:connect(function()
            if gone then return end
            trace("contact: text " .. contact.ID)
            navigation:Navigate(URL("Trelin://compose.page?contact=" .. contact.ID))
        end)
    end
end

-- Keys: what a finger taps here, line by line, for the arrows and Return.
focusKeys = require("focus").Attach(request.NavigateOutTo, {PersonNumbers, {CallButton, TextButton}})
