--@include page_opening.lua
completeNavigation("conversation", true)
--@include back_and_home.lua
--@include messaging_helpers.lua
--@include person_name.lua
--@include kept_dates.lua
--@include long_press.lua

local function say(text)
    trace("conversation: status " .. text)
    if ConversationStatus then ConversationStatus:SetString(text) end
end
local opened, why = pcall(require, "messaging_svc")
if not opened then
    say("Messages cannot be read here: " .. tostring(why))
else

    -- A conversation: every text message to and from one address, newest first,
    -- under a header with who wrote each run of messages. New messages join it as
    -- they arrive. Reply composes a message to the address.
    local address = unhex(parameter("address"))
    local name = unhex(parameter("name"))
    -- The person reads as on every other page, whatever name the address came with.
    local person = personName(address, name)
    if address == "" then person = "No conversation chosen" end
    if ConversationTitle then ConversationTitle:SetString(person) end
    trace("conversation: title " .. person)
    local ok, thread = false, nil
    if address ~= "" then ok, thread = pcall(MessageThreader, name, address, nil) end
    if address == "" then
        -- Opened by its address alone: nobody's texts, and Back.
        say("Open a conversation from Messages")
        if ConversationEmpty then ConversationEmpty:SetVisible(true) end
        if ConversationReply then ConversationReply:SetVisible(false) end
        if ConversationReplyLabel then ConversationReplyLabel:SetVisible(false) end
    elseif not ok then
        say("The conversation cannot be read: " .. tostring(thread))
    elseif ConversationList then
        local movie = ConversationList:GetMovie()
        local generator = SequentialLibraryGeneratorIThreadedMessage(thread, movie, "pages", FIGURES.ROW)
        generator:SetHeaderComponent(movie, "pages", FIGURES.HEADER)
        -- A row or header scrolled away serves the next that comes into view.
        generator.RecycleItems = true
        generator.RecycleHeaders = true
        -- Who wrote it: a new group wherever the writer changes. The phone's own
        -- messages have no sender or its "Me"; the other side's came from the
        -- conversation's address, under the name the phone stored then, and read
        -- as that person's name.
        local function writer(message)
            local sender = message:GetSender()
            if sender == "" or sender == "Me" then return "Me" end
            return personName(address, sender)
        end
        generator.GroupFunction:connect(function(message, previous)
            return writer(message) ~= writer(previous) and 1 or 0
        end)
        -- Rows and headers are filled when their clips load: from the record their
        -- entry of the window shows. Any node of a row or header finds it (the
        -- generator looks up from the node to the item it is in).
        local function record(node)
            local index = generator:GetRealizedIndexForItem(node)
            return index >= 0 and generator:GetDataByRealizedIndex(index) or nil
        end
        -- A row's or a header's parts by name, found in one walk as it loads; each
        -- table serves every row in turn and holds no node past the loading.
        local scroll = require("listscroll")
        local rowParts = {ConversationRowBar = false, ConversationRowBody = false, ConversationRowTime = false}
        local headerParts = {ConversationHeaderSender = false}
        local function put(parts, part, value)
            local node = parts[part]
            if node then node:SetString(value) end
        end
        -- The texts of the days the rows show, by day: a conversation's messages
        -- share a few days, and a reused row would format its day again.
        local dayTexts = {}
        -- The time today, else the day.
        local function day(time)
            if not time or not time.IsValid then return "" end
            local shown = time:ToLocal()
            if shown:IsToday() then return shown:GetTimeString(TimeFormatOptions_Default) end
            return keptShortDate(dayTexts, shown)
        end
        local scroller = nil
        local function openWhole(message)
            open("Trelin://message.page?text=" .. hex(message:GetMessageBody()) .. "&from=" ..
                 hex(writer(message)) .. "&at=" .. hex(arrived(message:GetReceivedTime())))
        end
        -- A tap on a row opens its message whole: the row has room for one line.
        -- Rows are reused: one function for every row reads the message the
        -- tapped row shows then.
        local function openTapped(node)
            local shown = record(node)
            if shown then openWhole(shown) end
        end
        -- A long press asks to delete the text; the list follows the store.
        local presses = nil
        local function deleteHeld(node)
            local shown = record(node)
            if not shown then return end
            local body = shown:GetMessageBody()
            askToDelete("text", body, function()
                local deleted, failure = pcall(function() thread:Delete(shown) end)
                trace("conversation: " .. (deleted and "deleted " or "not deleted ") .. body ..
                      (deleted and "" or (": " .. tostring(failure))))
                if not deleted then say("The text cannot be deleted: " .. tostring(failure)) end
            end)
        end
        -- Reading a conversation marks what it shows read, through the store, so
        -- the folder, the messaging page and home count it read too. The thread
        -- marks its own messages: the whole store is never read for it.
        local function markRead()
            local ok, marked = pcall(function() return thread:MarkRead() end)
            if not ok then
                say("The messages cannot be marked read: " .. tostring(marked))
            elseif marked > 0 then
                trace("conversation: marked " .. marked .. " read")
            end
        end
        function ShowConversationRow(row)
            local message = record(row)
            if not message then return end
            scroll.FindParts(row, rowParts)
            local body = message:GetMessageBody()
            put(rowParts, "ConversationRowBody", body)
            put(rowParts, "ConversationRowTime", day(message:GetReceivedTime()))
            trace("conversation: row " .. writer(message) .. " | " .. body)
            if rowParts.ConversationRowBar then
                scroller:OnTap(rowParts.ConversationRowBar, openTapped)
                presses:On(rowParts.ConversationRowBar, deleteHeld)
            end
            scroll.LetGo(rowParts)
        end
        function ShowConversationHeader(header)
            local message = record(header)
            if not message then return end
            scroll.FindParts(header, headerParts)
            put(headerParts, "ConversationHeaderSender", writer(message))
            trace("conversation: header " .. writer(message))
            scroll.LetGo(headerParts)
        end
        local layout = SequentialLayout()
        layout:SetItemSize(432, 56, 0)
        layout:SetHeaderSize(432, 30, 0)
        scroller = scroll.Attach(ConversationList, layout, request.NavigateOutTo)
        presses = longPresses(scroller, request.NavigateOutTo)
        ConversationList:SetLayout(layout)
        ConversationList:SetGenerator(generator)
        local function counted()
            local count = thread:GetCount()
            if ConversationEmpty then ConversationEmpty:SetVisible(count == 0) end
            trace("conversation: " .. count .. " messages" ..
                  (count > 0 and (", newest " .. thread:GetItem(0):GetMessageBody()) or ""))
        end
        -- A text deleted under the keys' focus: the focus goes to the row now there.
        local focus = require("focus")
        for _, event in ipairs({thread.ItemsRemoved, thread.ItemsReplaced, thread.CollectionReset}) do
            event:connect(function()
                counted()
                focus.Look()
            end)
        end
        -- A message newer than all the list shows brings the list back to its top.
        thread.ItemsAdded:connect(function(start)
            counted()
            if start == 0 then ConversationList:JumpToIndex(0) end
            markRead()
        end)
        counted()
        markRead()
    end
    if ConversationReply and address ~= "" then
        ConversationReply.onRelease:connect(function()
            open("Trelin://compose.page?to=" .. hex(address) .. "&name=" .. hex(person))
        end)
    end

end

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {ConversationList, ConversationReply})
