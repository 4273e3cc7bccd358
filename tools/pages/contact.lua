--@include page_opening.lua
completeNavigation("contact")
-- Contact: one contact's name, picture and numbers (the page's "id" parameter
-- names it). A number row calls that number; the Call button and the right
-- softkey call the contact's preferred number. A contact without a number has
-- no Call button. A call placed says so on the page, and when it has ended.
--@include people_helpers.lua

local contact = nil
-- The numbers shown, in the page's order, each with its property, which the page
-- keeps for as long as its list may read it: a property collection need not hold
-- on to what it lists.
local shown = {}

local function say(text)
    if PersonStatus then PersonStatus:SetString(text) end
end

-- The phone raises its outgoing request while a call placed from it is on, and
-- drops it when the call has ended; the page says which. A tap while the call
-- placed from here is on places no other.
local status = pcall(require, "machine_status_svc") and MachineStatus() or nil
local calling = nil -- what the call placed from here is called, while it is on
local function ended()
    if calling and not (status and status.OutgoingCallRequest.Value) then
        trace("contact: call ended " .. calling)
        say("Call ended: " .. calling)
        calling = nil
    end
end
if status then status.OutgoingCallRequest.OnValueChanged:connect(ended) end

local function call(method, number, label)
    if calling then
        trace("contact: a call is on, not calling " .. number)
        return
    end
    if contact and contact:ConnectVia(method) then
        trace("contact: calling " .. number)
        calling = (label ~= "" and (label .. " ") or "") .. number
        say("Calling " .. calling .. "…")
        ended()
    else
        trace("contact: could not call " .. number)
        say("Could not call " .. number)
    end
end

local labels = {}

-- The preferred number when it is one of the numbers, else the first number.
local function callPreferred()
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
if application then
    application:SetLeftSoftkey(Softkey("Back", function() back() end))
    if callable then
        application:SetRightSoftkey(Softkey("Call", function() callPreferred() end))
    else
        application:SetRightSoftkey(Softkey("Home", function() navigation:NavigateHome() end))
    end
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
            trace("contact: text " .. contact.ID)
            navigation:Navigate(URL("Trelin://compose.page?contact=" .. contact.ID))
        end)
    end
end
