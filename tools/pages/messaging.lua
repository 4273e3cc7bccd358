--@include page_opening.lua
completeNavigation("messaging", true)
--@include back_and_home.lua
--@include messaging_helpers.lua

local function say(text)
    trace("messaging: status " .. text)
    if MessagingStatus then MessagingStatus:SetString(text) end
end
local opened, why = pcall(require, "messaging_svc")
if not opened then
    say("Messages cannot be read here: " .. tostring(why))
else

    -- Messages: the text messages and every e-mail account, each with its unread
    -- count, kept current; a row opens that account's inbox.
    local function unread(store)
        local ok, count = pcall(function() return MailDatabase(store, nil):GetUnreadMessageCount() end)
        return ok and count or nil
    end
    local function unreadText(count)
        if count == nil then return "unavailable" end
        return count == 0 and "none unread" or (count .. " unread")
    end
    local function showSms()
        local count = unread("SMS")
        if MessagingSmsCount then MessagingSmsCount:SetString(unreadText(count)) end
        trace("messaging: sms unread " .. tostring(count))
    end
    showSms()
    if MessagingSms then
        MessagingSms.onRelease:connect(function() open("Trelin://folder.page?store=" .. hex("SMS")) end)
    end

    local scroll = require("listscroll")
    local generator, scroller = nil, nil
    local function accounts()
        local ok, result = pcall(function() return MailAccountDatabase(nil):Select(nil, nil) end)
        if not ok then
            say("The e-mail accounts cannot be read: " .. tostring(result))
            return nil
        end
        if MessagingEmpty then MessagingEmpty:SetVisible(result:GetCount() == 0) end
        trace("messaging: accounts " .. result:GetCount())
        return result
    end

    function ShowAccountRow(row)
        local account = generator and generator:GetDataForItem(row._parent)
        if not account then return end
        local name = account:GetAccountName()
        local count = unread(name)
        local parts = {AccountRowName = name, AccountRowUnread = unreadText(count)}
        for part, value in pairs(parts) do
            local node = findNode(row, part)
            if node then node:SetString(value) end
        end
        trace("messaging: account " .. name .. " " .. unreadText(count))
        local bar = findNode(row, "AccountRowBar")
        if bar then scroller:OnTap(bar, function() open("Trelin://folder.page?store=" .. hex(name)) end) end
    end

    local result = MessagingAccounts and accounts()
    if result then
        generator = LibraryGeneratorMailAccount(result, MessagingAccounts:GetMovie(), "pages", FIGURES.ACCOUNT_ROW)
        generator.RecycleItems = false
        local layout = TileLayout()
        layout:SetItemSize(432, 64, 0)
        scroller = scroll.Attach(MessagingAccounts, layout, request.NavigateOutTo)
        MessagingAccounts:SetLayout(layout)
        MessagingAccounts:SetGenerator(generator)
    end

    -- A new text message: its number is typed on the compose page's To line.
    if MessagingNewText then
        MessagingNewText.onRelease:connect(function() open("Trelin://compose.page") end)
    end

    -- The counts follow the device's unread counts.
    if pcall(require, "machine_status_svc") then
        local status = MachineStatus()
        status.SMSUnread.OnValueChanged:connect(showSms)
        status.EmailUnread.OnValueChanged:connect(function()
            local fresh = accounts()
            if fresh and generator then generator.Collection = fresh end
        end)
    end

end

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {MessagingSms, MessagingAccounts, MessagingNewText})
