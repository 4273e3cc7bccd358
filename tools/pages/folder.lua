--@include page_opening.lua
completeNavigation("folder", true)
--@include back_and_home.lua
--@include messaging_helpers.lua
--@include person_name.lua

local function say(text)
    trace("folder: status " .. text)
    if FolderStatus then FolderStatus:SetString(text) end
end
local opened, why = pcall(require, "messaging_svc")
if not opened then
    say("Messages cannot be read here: " .. tostring(why))
else

    -- An account's inbox, newest first, with its unread count; kept current as
    -- messages arrive, change or go. A text message opens its conversation, an
    -- e-mail the message itself. The button synchronises a mail account.
    local store = unhex(parameter("store"))
    if store == "" then store = "SMS" end
    local sms = store == "SMS"
    if FolderTitle then FolderTitle:SetString(sms and "Text messages" or store) end
    local ok, database = pcall(MailDatabase, store, nil)
    if not ok then
        say("The account " .. store .. " cannot be opened: " .. tostring(database))
    else
        local sort = MailSortBy()
        sort:SORTBY("DeliveryTime", SortDirection_Descending)
        local result = nil
        local generator, scroller = nil, nil

        local function showCount()
            local count = database:GetUnreadMessageCount()
            if FolderUnread then FolderUnread:SetString(count .. " unread") end
            if FolderEmpty then FolderEmpty:SetVisible(result:GetCount() == 0) end
            trace("folder: " .. store .. " " .. result:GetCount() .. " messages, " .. count .. " unread")
        end

        local selected, why = pcall(function() return database:Select(nil, sort) end)
        if not selected then
            say("The inbox cannot be read: " .. tostring(why))
        else
            result = why
            -- The message a node of a row shows now (the list reuses its rows).
            local function messageOf(node)
                if not generator then return nil end
                local ok, message = pcall(generator.GetDataForItem, generator, node)
                return ok and message or nil
            end
            -- A text message's sender reads as every page names that person.
            local function senderOf(message)
                if sms then return personName(message:GetSenderAddress(), message:GetSender()) end
                local sender = message:GetSender()
                if sender == "" then sender = message:GetSenderAddress() end
                return sender
            end
            -- Every row's tap: it looks up the message the row shows when tapped.
            local function openRow(node)
                local message = messageOf(node)
                if not message then return end
                trace("folder: open " .. senderOf(message) .. " | " .. message:GetSubject())
                if sms then
                    open("Trelin://conversation.page?address=" .. hex(message:GetSenderAddress()) .. "&name=" ..
                         hex(senderOf(message)))
                    return
                end
                -- The message page reads the same inbox again and takes the one
                -- with this identity's place.
                for i = 0, result:GetCount() - 1 do
                    if database:CompareIDs(result:GetItem(i):GetID(), message:GetID()) then
                        open("Trelin://message.page?store=" .. hex(store) .. "&index=" .. i)
                        return
                    end
                end
            end
            -- A row's parts by name, found as it loads; the table serves every row in turn.
            local parts = {MessageRowSender = false, MessageRowSubject = false, MessageRowTime = false,
                           MessageRowUnread = false, MessageRowBar = false}
            local listscroll = require("listscroll")
            local function show(part, text)
                local node = parts[part]
                if node then node:SetString(text) end
            end
            -- Each row's clip calls this when it loads: a reused row loads again
            -- for another message, so all it shows is set here every time.
            function ShowMessageRow(row)
                local message = messageOf(row._parent)
                if not message then return end
                listscroll.FindParts(row, parts)
                local sender, subject = senderOf(message), message:GetSubject()
                show("MessageRowSender", sender)
                show("MessageRowSubject", subject)
                show("MessageRowTime", arrived(message:GetTimeReceived()))
                local unread = message.Unread
                if parts.MessageRowUnread then parts.MessageRowUnread:SetVisible(unread) end
                trace("folder: row " .. sender .. " | " .. subject .. (unread and " | unread" or ""))
                if parts.MessageRowBar then scroller:OnTap(parts.MessageRowBar, openRow) end
                -- The row's nodes are not held past its loading.
                listscroll.LetGo(parts)
            end
            generator = LibraryGeneratorMailMessage(result, FolderList:GetMovie(), "pages", FIGURES.MESSAGE_ROW)
            -- A row scrolled away serves the next row that comes into view.
            generator.RecycleItems = true
            local layout = TileLayout()
            layout:SetItemSize(432, 68, 0)
            scroller = listscroll.Attach(FolderList, layout, request.NavigateOutTo)
            FolderList:SetLayout(layout)
            FolderList:SetGenerator(generator)
            showCount()
            for _, event in ipairs({result.ItemsAdded, result.ItemsRemoved, result.ItemsReplaced, result.CollectionReset}) do
                event:connect(function() showCount() end)
            end
        end

        -- Text messages come by themselves; mail is fetched on request.
        if FolderAction then
            FolderAction:SetVisible(not sms)
            if FolderActionLabel then FolderActionLabel:SetVisible(not sms) end
            FolderAction.onRelease:connect(function()
                local synced, failure = pcall(function() database:Synchronize() end)
                say(synced and "Checking for new mail…" or ("Synchronising failed: " .. tostring(failure)))
            end)
        end
    end

end

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {FolderList, FolderAction})
