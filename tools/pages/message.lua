local request = _request
local application = _application
local navigation = application and application.Navigation

request.NavigateInFrom:connect(function(direction)
    trace("message: navigate in from " .. direction .. " with " .. request.URL:ToString(0))
    request:NavigateComplete()
end)
request.NavigateOutTo:connect(function(direction)
    trace("message: navigate out to " .. direction)
    request:NavigateComplete()
end)

-- Back, or home when there is nothing to go back to (a page opened from outside).
local function back()
    if not navigation:NavigateBack() then navigation:NavigateHome() end
end
--@include back_and_home.lua
--@include messaging_helpers.lua

local function say(text)
    trace("message: status " .. text)
    if MessageStatus then MessageStatus:SetString(text) end
end
local opened, why = pcall(require, "messaging_svc")
if not opened then
    say("Messages cannot be read here: " .. tostring(why))
else

    -- One e-mail: its subject, sender, time and its body as plain text. Opening it
    -- marks it read.
    local store = unhex(parameter("store"))
    local index = tonumber(parameter("index")) or 0
    local shown, failure = pcall(function()
        local sort = MailSortBy()
        sort:SORTBY("DeliveryTime", SortDirection_Descending)
        local result = MailDatabase(store, nil):Select(nil, sort)
        local message = result:GetItem(index)
        if not message then error("it is no longer in the inbox") end
        local sender = message:GetSender()
        local address = message:GetSenderAddress()
        if address ~= "" and address ~= sender then sender = sender .. " <" .. address .. ">" end
        MessageSubject:SetString(message:GetSubject())
        MessageFrom:SetString(sender)
        MessageDate:SetString(arrived(message:GetTimeReceived()))
        local body = message:GetBody()
        MessageBody:SetString(body)
        trace("message: " .. message:GetSubject() .. " | " .. #body .. " bytes of text")
        if message.Unread then message.Unread = false end
    end)
    if not shown then say("The message cannot be shown: " .. tostring(failure)) end

end
