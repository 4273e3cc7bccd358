--@include dialog_helpers.lua

trace("dialog: shown for " .. dialog.URL:ToString(0))
local QUESTIONS = {
    leave = {"Leave Trelin?", "The phone's own home screen comes to the front, if one is running. Trelin keeps running."},
}
local question = dialog.URL.Parameters:GetParameter("question")
local asked = QUESTIONS[question] or {question ~= "" and question or "Are you sure?", ""}
if part("ConfirmQuestion") then part("ConfirmQuestion"):SetString(asked[1]) end
if part("ConfirmNote") then part("ConfirmNote"):SetString(asked[2]) end
trace("dialog: asks " .. asked[1])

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
