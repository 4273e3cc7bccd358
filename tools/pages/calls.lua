--@include page_opening.lua
completeNavigation("calls", true)

if application then
    application:SetLeftSoftkey(Softkey("Back", function()
        trace("calls: left softkey")
        back()
    end))
    application:SetRightSoftkey(Softkey("Home", function()
        trace("calls: right softkey")
        navigation:NavigateHome()
    end))
end
--@include messaging_helpers.lua
--@include kept_dates.lua
--@include phone_call.lua
--@include long_press.lua

-- Calls: the whole call history, newest first, as far as the page's "filter"
-- lets calls through (all, missed, incoming or outgoing), each with its time,
-- number and duration. The history is read again when a call ends or the
-- missed-call count changes; a list that shows the missed calls clears that
-- count. A known caller's row opens the contact; a caller who is not among the
-- contacts is offered a call back, and a tap on that row offers what can be
-- done with the number (call back, send a text). A row held down is deleted,
-- after a question; Clear all deletes the whole history, after one. The phone's
-- call shows at the foot whoever placed it, and while it is on no call is
-- offered. Times of today follow the date. Back returns to this page with the
-- filter chosen here.

local offered = nil -- the number the strip under the list offers, while it does
local function say(text)
    if CallOffer and offered then CallOffer:SetVisible(false) end
    if CallsClear and offered then CallsClear:SetVisible(true) end
    if CallsClearLabel and offered then CallsClearLabel:SetVisible(true) end
    offered = nil
    if CallsStatus then CallsStatus:SetString(text) end
end

if pcall(require, "call_log_database_svc") and pcall(require, "machine_status_svc") then
    local withContacts = pcall(require, "contacts_database_svc")
    local filters = {all = CallLogWhereCondition_All, missed = CallLogWhereCondition_Missed,
                     incoming = CallLogWhereCondition_Incoming, outgoing = CallLogWhereCondition_Outgoing}
    local buttons = {all = "FilterAll", missed = "FilterMissed", incoming = "FilterIncoming",
                     outgoing = "FilterOutgoing"}
    local filter = request.URL.Parameters:GetParameter("filter")
    if filter == "" or not filters[filter] then filter = "all" end
    local calls = CallLogDatabase()
    local status = MachineStatus()

    -- Every call of the history that passes the filter: the list makes rows
    -- only for the calls in view, and looks up a caller's contact only then.
    calls.LastNumberOfCalls = 0
    local function history()
        local where = CallLogWhereCondition()
        where:SetCondition("Filter", Operator_Equals, filters[filter])
        return calls:Select(where, nil)
    end

    local function kind(entry)
        if entry:IOMMissedCall() then return "missed" end
        if entry:IOMIncomingCall() then return "incoming" end
        return "outgoing"
    end

    -- The texts of the clock times and days the rows show, by minute and by day:
    -- many calls share them, and a row made anew would format them again. Read
    -- afresh with the history.
    local clockTexts, dayTexts = {}, {}

    -- When the call began (its start time): its time today, else with its day.
    local function began(start)
        if not start.IsValid then return "" end
        local minute = (start.IsPM and 1440 or 0) + start.Hour * 60 + start.Minute
        local time = clockTexts[minute]
        if not time then
            time = start:GetTimeString(TimeFormatOptions_Default)
            clockTexts[minute] = time
        end
        if start:IsToday() then return time end
        if start:IsYesterday() then return "Yesterday " .. time end
        return keptShortDate(dayTexts, start) .. " " .. time
    end

    -- The texts of call lengths under an hour, by second: many calls last as long.
    local lengthTexts = {}

    -- How long it lasted from its start time, minutes and seconds; a missed call says so.
    local function lasted(entry, from)
        if entry:IOMMissedCall() then return "Missed" end
        local to = entry:GetEndTime()
        if not (from.IsValid and to.IsValid) then return "" end
        local minutes = Time_GetMinutesBetweenTheseTwoTimes(from, to)
        if minutes < 0 then return "" end
        local seconds = ((tonumber(to:GetTimeString("ss")) or 0) - (tonumber(from:GetTimeString("ss")) or 0)) % 60
        local key = minutes * 60 + seconds
        local text = lengthTexts[key]
        if not text then
            text = string.format("%d:%02d", minutes, seconds)
            if minutes < 60 then lengthTexts[key] = text end
        end
        return text
    end

    local MARKS = {missed = Color(214, 64, 56), incoming = Color(46, 160, 84), outgoing = Color(64, 112, 214)}

    local scroll = CallsList and require("listscroll")
    local scroller, generator, layout, holder = nil, nil, nil, nil
    local current = nil -- the history the list shows: its entries live as long as it

    -- The history keeps this page's own URL, which holds the filter chosen here
    -- and the list's place, for Back.
    local function leaveFor(url)
        navigation:Navigate(URL(url))
    end

    -- The phone holds one call, whoever placed it: a tap while one is on places
    -- no other, and the page shows it.
    -- While it is on no row offers a call back, nor does the strip under the list.
    local offerRows = nil -- set below: shows or hides the rows' Call back
    local phone = phoneCall("calls", say, nil, function(on)
        if offerRows then offerRows() end
        if on and offered then say("") end
    end)
    local function callBack(number)
        phone.Place(number, function()
            PhoneMakeCall(number)
            -- Traced once the call is placed: whoever reads the line finds the call on.
            trace("calls: call back " .. number)
        end)
    end

    local function makeList(result)
        if not (CallsList and LibraryGeneratorCallLogContact) then return end
        generator = LibraryGeneratorCallLogContact(result, CallsList:GetMovie(), "pages", FIGURES.CALL_ROW)
        -- A row scrolled away serves the next row that comes into view.
        generator.RecycleItems = true
        layout = TileLayout()
        layout:SetItemSize(432, 64, 0)
        -- Rows may be made as soon as the list has its generator: the scroller comes first.
        scroller = scroll.Attach(CallsList, layout, request.NavigateOutTo)
        holder = longPresses(scroller, request.NavigateOutTo)
        CallsList:SetLayout(layout)
        CallsList:SetGenerator(generator)
    end

    -- The entry a node of a row, or the row's clip, shows now (the list reuses
    -- its rows): the generator looks up from the node to its item.
    local function entryOf(node)
        if not generator then return nil end
        local ok, entry = pcall(generator.GetDataForItem, generator, node)
        return ok and entry or nil
    end

    -- Who a row's entry is: the name shown, its number, the contact when the
    -- caller is among the contacts, and whether a call back is offered. One
    -- number, one name, by the rule of every page (person_name.lua): the
    -- contact's name, else the number, whatever name the call came with (the
    -- log keeps that one as it came); only a call without a number by that name.
    local function party(entry)
        local contact = entry:GetPoomContact()
        local known = withContacts and contact:HasValue() and contact:GetValue() or nil
        local number = optional(entry:GetNumber())
        local name = nameOfNumber(known and contactName(known), number, optional(entry:GetName()))
        if name == "" then name = "Unknown caller" end
        return name, number, known, not known and number ~= ""
    end

    -- A row's taps, one function each for every row: they look up the entry
    -- the row shows when tapped.
    -- A contact's row opens the contact; another number's row offers, under the
    -- list, what can be done with it; a caller without a number is told so.
    local function offer(name, number)
        if not CallOffer then return end
        say("")
        offered = {name = name, number = number}
        -- The name and the number on a line each.
        if CallOfferWho then CallOfferWho:SetString(name ~= number and (name .. "\n" .. number) or number) end
        if CallsClear then CallsClear:SetVisible(false) end
        if CallsClearLabel then CallsClearLabel:SetVisible(false) end
        CallOffer:SetVisible(true)
        trace("calls: offer " .. name .. " | " .. number)
    end
    local function openRow(node)
        local entry = entryOf(node)
        if not (entry and navigation) then return end
        local name, number, contact = party(entry)
        if contact then
            trace("calls: open " .. name)
            leaveFor("Trelin://contact.page?id=" .. contact.ID)
        elseif phone.On() then
            -- No call is offered while one is on: the foot keeps showing it.
            phone.Place(number, function() end)
        elseif number ~= "" then
            offer(name, number)
        else
            trace("calls: no number for " .. name)
            say(name .. ": no number to call back or send a text to")
        end
    end
    if CallOfferCall then
        CallOfferCall.onRelease:connect(function()
            if offered then callBack(offered.number) end
        end)
    end
    if CallOfferText then
        CallOfferText.onRelease:connect(function()
            if not offered then return end
            trace("calls: text " .. offered.number)
            leaveFor("Trelin://compose.page?to=" .. hex(offered.number) .. "&name=" .. hex(offered.name))
        end)
    end

    local function callBackRow(node)
        local entry = entryOf(node)
        if not entry then return end
        local _, number, _, offer = party(entry)
        if offer then callBack(number) end
    end

    -- The rows loaded since the history was last read, with their Call back
    -- parts: a call that starts or ends shows or hides these at once. Held
    -- here, a row keeps its one script value; the list reuses its few rows, and
    -- the table starts again with each reading of the history.
    local loaded = {}
    offerRows = function()
        local on = phone.On()
        for row, backs in pairs(loaded) do
            -- A row the list has let go of refuses: it is passed over.
            pcall(function()
                local entry = entryOf(row)
                local offer = entry and select(4, party(entry)) or false
                for _, node in ipairs(backs) do node:SetVisible(offer and not on) end
            end)
        end
    end

    -- A question before a change that cannot be undone: the bundled confirm
    -- dialog; `yes` runs on OK. `about` names what it is about, where the
    -- question has a place for that.
    local asking = false
    local function ask(question, yes, about)
        if not application or asking then return end
        asking = true
        application:GetStore():SetStringValue(0, "ConfirmAbout", about or "")
        local url = URL("confirm.dialog")
        url.Parameters:AddParameter("question", question)
        local dialog = application.DialogManager:GetDialog(url)
        dialog.OnExit:connect(function(answered)
            asking = false
            local answer = answered.Result.ExitType
            trace("calls: answered " .. answer)
            if answer == DialogExitType_OK then yes() end
        end)
        dialog:Show()
    end

    -- The history is read again at once after a delete: nothing else tells the page.
    local shown = nil
    local show

    -- A row held down: its call is deleted from the history, after a question.
    local function askDelete(node)
        local entry = entryOf(node)
        if not entry then return end
        -- The history the entry belongs to stays while the question is open.
        local from = current
        local name, number = party(entry)
        local when = began(entry:GetStartTime())
        trace("calls: delete? " .. name .. " | " .. when)
        -- The question names the call, which it covers: who, their number, when.
        local about = name
        if number ~= "" and number ~= name then about = about .. ", " .. number end
        if when ~= "" then about = about .. ", " .. when end
        ask("deletecall", function()
            local done = calls:Delete(entry) == DatabaseOperationResult_Success
            trace("calls: " .. (done and "deleted " or "could not delete ") .. name .. " | " .. when)
            if not done then say("Could not delete the call with " .. name) end
            from = nil
            shown = nil
            show()
        end, about)
    end

    if CallsClear then
        CallsClear.onRelease:connect(function()
            if not CallsClear:GetVisible() then return end
            trace("calls: clear?")
            ask("Delete every call?", function()
                calls:DeleteAll()
                -- No missed call is left to count.
                if status.MissedCalls.Value > 0 then status.MissedCalls.Value = 0 end
                trace("calls: cleared")
                shown = nil
                show()
            end)
        end)
    end

    -- A row's parts by name, found as it loads; the table serves every row in turn.
    local parts = {CallRowBar = false, CallRowKindMark = false, CallRowName = false, CallRowNumber = false,
                   CallRowTime = false, CallRowDuration = false, CallRowBack = false, CallRowBackLabel = false}
    local function put(part, text)
        local node = parts[part]
        if node then node:SetString(text) end
    end

    -- Each row's clip calls this when it loads: a reused row loads again for
    -- another entry, so everything the row shows is set here every time.
    function ShowCallRow(row)
        local entry = entryOf(row)
        if not entry then return end
        scroll.FindParts(row, parts)
        local name, number, _, offer = party(entry)
        local how = kind(entry)
        local detail = number
        if name == number then detail = "Not in contacts" elseif number == "" then detail = "No number" end
        local start = entry:GetStartTime()
        local when, length = began(start), lasted(entry, start)
        put("CallRowName", name)
        put("CallRowNumber", detail)
        put("CallRowTime", when)
        put("CallRowDuration", length)
        if parts.CallRowKindMark then parts.CallRowKindMark:SetColor(MARKS[how]) end
        trace("calls: row " .. how .. " " .. name .. " | " .. detail .. " | " .. when .. " | " .. length)
        local offering = offer and not phone.On()
        if parts.CallRowBack then parts.CallRowBack:SetVisible(offering) end
        if parts.CallRowBackLabel then parts.CallRowBackLabel:SetVisible(offering) end
        loaded[row] = {parts.CallRowBack, parts.CallRowBackLabel}
        if parts.CallRowBar then
            scroller:OnTap(parts.CallRowBar, openRow)
            holder:On(parts.CallRowBar, askDelete)
        end
        if parts.CallRowBack then
            scroller:OnTap(parts.CallRowBack, callBackRow)
            holder:On(parts.CallRowBack, askDelete)
        end
        -- The row's nodes are not held past its loading.
        scroll.LetGo(parts)
    end

    -- Counts the changes of the contacts: a row names the contact that has its
    -- number now, so a contact added or deleted shows at once, as on People.
    local contacts, contactsChanged = nil, 0
    show = function()
        -- Missed calls looked at are no longer news: the phone's count of them
        -- (home's Missed calls card) goes back to nothing, as the phone's own does.
        if (filter == "all" or filter == "missed") and status.MissedCalls.Value > 0 then
            status.MissedCalls.Value = 0
        end
        local result = history()
        current = result
        local count = result:GetCount()
        local missed = status.MissedCalls.Value
        -- Another day shows the rows again: what was today's time is now a date.
        local newest, key = "none", filter .. " " .. count .. " " .. missed .. " " .. Time_GetNow():GetDateString("yyyyMMdd")
        if count > 0 then
            local entry = result:GetItem(0)
            local number = entry:GetNumber()
            newest = number:HasValue() and number:GetValue() or "unknown"
            if entry:GetPoomContact():HasValue() then newest = newest .. " (contact)" end
            local start = entry:GetStartTime()
            key = key .. " " .. kind(entry) .. " " .. newest .. " " .. start:GetDateString("yyyyMMdd") ..
                  start:GetTimeString("HHmmss")
        end
        if contacts then key = key .. " contacts " .. contactsChanged .. " of " .. contacts:GetCount() end
        -- The same history again (a change that did not touch it) is left as it is.
        if key == shown then return end
        shown = key
        clockTexts, dayTexts = {}, {}
        loaded = {}
        trace("calls: history " .. filter .. " " .. count .. ", latest " .. newest .. ", missed count " .. missed)
        if CallsEmpty then CallsEmpty:SetVisible(count == 0) end
        if generator then
            generator.Collection = result
            -- A call deleted under the keys' focus: the focus goes to the row now there.
            require("focus").Look()
        else
            makeList(result)
        end
    end

    -- The chosen filter's button is lit.
    local function light()
        for name, global in pairs(buttons) do
            local button = _G[global]
            if button then
                button:SetColor(name == filter and Color(96, 204, 124) or Color(22, 84, 44))
            end
        end
    end
    for name, global in pairs(buttons) do
        local button = _G[global]
        if button then
            button.onRelease:connect(function()
                if name == filter then return end
                filter = name
                request.URL.Parameters:AddParameter("filter", name)
                trace("calls: filter " .. name)
                light()
                if scroller then scroller:Top() end
                show()
            end)
        end
    end
    light()

    -- A call shows in the history once it has ended: the phone raises its
    -- incoming or outgoing request while the call is on and drops it after.
    local function ended(value)
        return function()
            if not value.Value then show() end
        end
    end
    status.MissedCalls.OnValueChanged:connect(show)
    -- The rows say "today" by their times alone: at midnight, and when the
    -- phone's clock is set, they are looked at again.
    local function untilMidnight(now)
        local hours, minutes, seconds = tonumber(now:GetTimeString("HH")) or 0, tonumber(now:GetTimeString("mm")) or 0,
                                        tonumber(now:GetTimeString("ss")) or 0
        -- A timer counts at most some nine hours: a long wait is taken in steps.
        return math.min(86400 - (hours * 3600 + minutes * 60 + seconds) + 0.5, 30000)
    end
    local midnight = timer(untilMidnight(Time_GetNow()))
    local function newDay()
        show()
        midnight:SetInterval(untilMidnight(Time_GetNow()))
    end
    midnight.OnElapsed:connect(newDay)
    status.CurrentTime.OnValueChanged:connect(newDay)
    if withContacts then
        contacts = ContactDatabase_Instance():Select(nil, nil)
        local function contactsChange()
            contactsChanged = contactsChanged + 1
            trace("calls: the contacts changed")
            show()
        end
        for _, event in ipairs({contacts.ItemsAdded, contacts.ItemsRemoved, contacts.ItemsReplaced,
                                contacts.CollectionReset}) do
            event:connect(contactsChange)
        end
    end
    status.IncomingCallRequest.OnValueChanged:connect(ended(status.IncomingCallRequest))
    status.OutgoingCallRequest.OnValueChanged:connect(ended(status.OutgoingCallRequest))
    show()
end

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {
    {FilterAll, FilterMissed, FilterIncoming, FilterOutgoing},
    CallsList,
    -- The foot: the offer for a number's row, else Clear all. One shows at a
    -- time; a line hidden is passed over.
    {CallOfferCall, CallOfferText},
    CallsClear,
})
