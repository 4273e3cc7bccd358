--@include page_opening.lua
completeNavigation("folder", true)
--@include back_and_home.lua
--@include messaging_helpers.lua
--@include person_name.lua
--@include long_press.lua

-- A notice in the page's blue; a failure (`failed`) in red, which is for failures only.
local function say(text, failed)
    trace("folder: status " .. text)
    if FolderStatus then
        FolderStatus:SetColor(failed and Color(214, 64, 56) or Color(52, 96, 196))
        FolderStatus:SetString(text)
    end
end
local opened, why = pcall(require, "messaging_svc")
if not opened then
    say("Messages cannot be read here: " .. tostring(why), true)
else

    -- An account's inbox, newest first, with its unread count, or its sent items;
    -- the text messages as conversations, one per person, each as its newest
    -- text, received or sent. Kept current as messages arrive, change or go. A
    -- conversation opens whole, an e-mail the message itself; a long press asks
    -- to delete it. The buttons synchronise a mail account and open its sent items.
    local store = unhex(parameter("store"))
    if store == "" then store = "SMS" end
    local sms = store == "SMS"
    local sent = not sms and parameter("folder") == "sent"
    if FolderTitle then FolderTitle:SetString(sms and "Text messages" or (sent and ("Sent: " .. store) or store)) end
    local ok, database = pcall(MailDatabase, store, nil)
    if not ok then
        say("The account " .. store .. " cannot be opened: " .. tostring(database), true)
    else
        local sort = MailSortBy()
        sort:SORTBY("DeliveryTime", SortDirection_Descending)
        local result = nil
        local generator, scroller = nil, nil
        local awaiting = false -- a synchronisation's notice shows until its mail is listed

        -- The store's unread count, read again only for a change that can alter it:
        -- counting is a walk through the whole folder.
        local unreadCount = nil
        local function showCount(recount)
            if recount or unreadCount == nil then
                unreadCount = database:GetUnreadMessageCount()
                trace("folder: unread counted")
            end
            local count = unreadCount
            if FolderUnread then FolderUnread:SetString(sent and "" or (count .. " unread")) end
            if FolderEmpty then FolderEmpty:SetVisible(result:GetCount() == 0) end
            if sms then
                trace("folder: SMS " .. result:GetReceivedCount() .. " messages, " .. count .. " unread, " ..
                      result:GetCount() .. " conversations")
            else
                trace("folder: " .. store .. (sent and " sent " or " ") .. result:GetCount() .. " messages, " ..
                      count .. " unread")
            end
        end

        local selected, why = pcall(function()
            if sms then return TextConversations(nil) end
            if sent then return database:SelectSent(sort) end
            return database:Select(nil, sort)
        end)
        if not selected then
            say("The messages cannot be read: " .. tostring(why), true)
        else
            result = why
            -- The message a node of a row shows now (the list reuses its rows).
            local function messageOf(node)
                if not generator then return nil end
                local ok, message = pcall(generator.GetDataForItem, generator, node)
                return ok and message or nil
            end
            -- A conversation's person, named as every page names them; the address
            -- its texts go to and come from.
            local function conversationOf(message)
                local at = result:IndexOf(message)
                local address = at >= 0 and result:GetAddress(at) or ""
                local stored = message:IsFromMe() and "" or message:GetSender()
                return personName(address, stored), address, at
            end
            -- Who a row is from, or to for what was sent.
            local function senderOf(message)
                if sms then return (conversationOf(message)) end
                if sent then return "To " .. message:GetReceiver() end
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
                    local person, address = conversationOf(message)
                    open("Trelin://conversation.page?address=" .. hex(address) .. "&name=" .. hex(person))
                    return
                end
                -- The message page reads the same folder again and takes the one
                -- with this identity's place.
                for i = 0, result:GetCount() - 1 do
                    if database:CompareIDs(result:GetItem(i):GetID(), message:GetID()) then
                        open("Trelin://message.page?store=" .. hex(store) .. (sent and "&folder=sent" or "") ..
                             "&index=" .. i)
                        return
                    end
                end
            end
            -- A long press asks to delete the row's conversation or e-mail.
            local function deleteRow(node)
                local message = messageOf(node)
                if not message then return end
                if sms then
                    local person, _, at = conversationOf(message)
                    askToDelete("conversation", person, function()
                        local gone = result:DeleteConversation(result:IndexOf(message))
                        trace("folder: deleted the conversation with " .. person .. ", " .. gone .. " texts")
                    end)
                else
                    local subject = message:GetSubject()
                    askToDelete("mail", subject, function()
                        local done = database:Delete(message)
                        trace("folder: deleted " .. subject .. " " .. tostring(done))
                    end)
                end
            end
            -- A row's parts by name, found as it loads; the table serves every row in turn.
            local parts = {MessageRowSender = false, MessageRowSubject = false, MessageRowTime = false,
                           MessageRowUnread = false, MessageRowBar = false}
            local listscroll = require("listscroll")
            local presses = nil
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
                -- A conversation whose newest text was sent says so.
                if sms and message:IsFromMe() then subject = "You: " .. subject end
                show("MessageRowSender", sender)
                show("MessageRowSubject", subject)
                show("MessageRowTime", arrived(message:GetTimeReceived()))
                -- A conversation is marked while any of its texts is unread,
                -- also when its newest is one's own.
                local unread
                if sms then
                    local at = result:IndexOf(message)
                    unread = at >= 0 and result:GetUnreadCount(at) > 0
                else
                    unread = not sent and message.Unread
                end
                if parts.MessageRowUnread then parts.MessageRowUnread:SetVisible(unread) end
                trace("folder: row " .. sender .. " | " .. subject .. (unread and " | unread" or ""))
                if parts.MessageRowBar then
                    scroller:OnTap(parts.MessageRowBar, openRow)
                    presses:On(parts.MessageRowBar, deleteRow)
                end
                -- The row's nodes are not held past its loading.
                listscroll.LetGo(parts)
            end
            generator = LibraryGeneratorMailMessage(result, FolderList:GetMovie(), "pages", FIGURES.MESSAGE_ROW)
            -- A row scrolled away serves the next row that comes into view.
            generator.RecycleItems = true
            local layout = TileLayout()
            layout:SetItemSize(432, 68, 0)
            scroller = listscroll.Attach(FolderList, layout, request.NavigateOutTo)
            presses = longPresses(scroller, request.NavigateOutTo)
            FolderList:SetLayout(layout)
            FolderList:SetGenerator(generator)
            -- Back puts the keys' focus on the row opened: a conversation is its
            -- person's address, an e-mail who sent it, its subject and when.
            local function identify(message, at)
                if sms then
                    local i = at or result:IndexOf(message)
                    return i >= 0 and ("to" .. hex(result:GetAddress(i))) or ""
                end
                local time = message:GetTimeReceived()
                local when = time and time.IsValid and time:ToLocal()
                when = when and (when:GetDateString(DateFormatOptions_UseShortDate) .. " " ..
                                 when:GetTimeString(TimeFormatOptions_Default)) or ""
                return hex(message:GetSenderAddress() .. "|" .. message:GetSubject() .. "|" .. when)
            end
            scroller:KeepOpened(function(node)
                local message = messageOf(node)
                return message and identify(message) or ""
            end, function(name)
                for i = 0, result:GetCount() - 1 do
                    if identify(result:GetItem(i), i) == name then return i end
                end
                return nil
            end)
            showCount()
            -- A row deleted under the keys' focus: the focus goes to the row now there.
            local focus = require("focus")
            for _, event in ipairs({result.ItemsRemoved, result.ItemsReplaced, result.CollectionReset}) do
                event:connect(function()
                    showCount(true)
                    focus.Look()
                end)
            end
            -- The rest of the store, a slice at a time, adds older rows after every
            -- row listed: it changes neither the unread count nor a row under the focus.
            result.ItemsAdded:connect(function(start, count)
                local loaded = start > 0 and start + count == result:GetCount()
                showCount(not loaded)
                if not loaded then focus.Look() end
            end)
            -- The unread count follows the store's, also for a change the list
            -- does not show (a conversation's older text read).
            if pcall(require, "machine_status_svc") then
                local status = MachineStatus()
                local unreadValue = sms and status.SMSUnread or status.EmailUnread
                unreadValue.OnValueChanged:connect(function() showCount(true) end)
            end
            -- New mail in the list ends the check's notice.
            result.ItemsAdded:connect(function()
                if awaiting then
                    awaiting = false
                    say("")
                end
            end)
        end

        -- Text messages come by themselves; mail is fetched on request, and an
        -- inbox leads to its sent items.
        local fetches = not sms and not sent
        if FolderAction then
            FolderAction:SetVisible(fetches)
            if FolderActionLabel then FolderActionLabel:SetVisible(fetches) end
            -- The check ends when Synchronize returns, with what it fetched in the
            -- store; the notice lasts until the list shows it (a moment later).
            FolderAction.onRelease:connect(function()
                if not fetches then return end
                local function unread()
                    local ok, count = pcall(function() return database:GetUnreadMessageCount() end)
                    return ok and count or 0
                end
                local before = unread()
                local synced, failure = pcall(function() database:Synchronize() end)
                if not synced then
                    say("Synchronising failed: " .. tostring(failure), true)
                    return
                end
                local fetched = unread() - before
                trace("folder: synchronised, " .. fetched .. " new")
                awaiting = true
                say(fetched > 0 and "Checking for new mail…" or "No new mail")
            end)
        end
        if FolderSent then
            FolderSent:SetVisible(fetches)
            if FolderSentLabel then FolderSentLabel:SetVisible(fetches) end
            FolderSent.onRelease:connect(function()
                if fetches then open("Trelin://folder.page?store=" .. hex(store) .. "&folder=sent") end
            end)
        end
    end

end

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {FolderList, {FolderAction, FolderSent}})
