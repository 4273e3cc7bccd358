--@include dialog_helpers.lua

trace("dialog: shown for " .. dialog.URL:ToString(0))
local QUESTIONS = {
    leave = {"Leave Trelin?", "The phone's own home screen comes to the front, if one is running. Trelin keeps running."},
    deletetext = {"Delete this text?", "\"%s\" goes from the conversation and from the phone."},
    deleteconversation = {"Delete this conversation?", "Every text with %s goes from the phone."},
    deletemail = {"Delete this e-mail?", "\"%s\" goes from the phone."},
    deletecall = {"Delete this call?", "The call with %s goes from the call history."},
}
-- What the question is about, handed over by the page that asks.
local function about()
    return application and application:GetStore():GetStringValue(0, "ConfirmAbout") or ""
end
local question = dialog.URL.Parameters:GetParameter("question")
local asked = QUESTIONS[question] or {question ~= "" and question or "Are you sure?", ""}
if asked[2]:find("%%s") then
    local named = about()
    -- A long text is named by its start.
    if #named > 60 then named = named:sub(1, 57):gsub("[\128-\191]*$", ""):gsub("[\192-\255]$", "") .. "…" end
    asked = {asked[1], (asked[2]:gsub("%%s", function() return named end))}
end
if part("ConfirmQuestion") then part("ConfirmQuestion"):SetString(asked[1]) end
if part("ConfirmNote") then part("ConfirmNote"):SetString(asked[2]) end
trace("dialog: asks " .. asked[1])
if asked[2] ~= "" then trace("dialog: note " .. asked[2]) end

local function answer(exit, what)
    trace("dialog: " .. what)
    dialog:Exit(exit)
end
if part("ConfirmOK") then part("ConfirmOK").onRelease:connect(function() answer(DialogExitType_OK, "ok") end) end
if part("ConfirmCancel") then
    part("ConfirmCancel").onRelease:connect(function() answer(DialogExitType_Cancel, "cancel") end)
end
if application then
    application:SetLeftSoftkey(Softkey("OK", function() answer(DialogExitType_OK, "ok") end))
    application:SetRightSoftkey(Softkey("Cancel", function() answer(DialogExitType_Cancel, "cancel") end))
end

-- Keys: the dialog has them while it shows; Cancel, which changes nothing, has
-- the focus first, Left and Right go between the answers and Return gives one.
-- Escape and the phone's Back answer Cancel.
local keys = require("focus").Attach(dialog.OnExit, {{part("ConfirmOK"), part("ConfirmCancel")}}, nil,
                                     part("ConfirmCancel"))
keys:OnCancel(function() answer(DialogExitType_Cancel, "cancel") end)
