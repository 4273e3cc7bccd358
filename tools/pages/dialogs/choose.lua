--@include dialog_helpers.lua

trace("choose: list for " .. dialog.URL:ToString(0))
local list = part("ChooseList")
if application and list then
    local tree = application.DialogManager:GetDialogTree(dialog:GetDialog())
    if part("ChooseTitle") then part("ChooseTitle"):SetString(tree.Title) end
    local generator = LibraryGeneratorDialogItem(tree:GetChildren(), list:GetMovie(), "dialogs", 3)
    generator.RecycleItems = false
    local layout = TileLayout()
    local scroller = nil
    function ShowChooseRow(row)
        local item = generator:GetDataForItem(row._parent)
        if not item then return end
        local title = item.Title
        local text = findNode(row, "ChooseRowTitle")
        if text then text:SetString(title) end
        trace("choose: lists " .. title)
        local bar = findNode(row, "ChooseRowBar")
        if bar and scroller then
            scroller:OnTap(bar, function()
                trace("choose: picked " .. item.Name)
                dialog.Result.UserValue = item.Name
                dialog:Exit(DialogExitType_OK)
            end)
        end
    end
    layout:SetItemSize(328, 52, 0)
    scroller = require("listscroll").Attach(list, layout, dialog.OnExit)
    list:SetLayout(layout)
    list:SetGenerator(generator)
end
if application then
    application:SetLeftSoftkey(Softkey("Cancel", function() dialog:Exit(DialogExitType_Cancel) end))
    application:SetRightSoftkey(Softkey("Cancel", function() dialog:Exit(DialogExitType_Cancel) end))
end

-- Keys: the dialog has them while it shows; Up and Down go along the choices,
-- Return picks one, and Escape and the phone's Back choose nothing.
require("focus").Attach(dialog.OnExit, {part("ChooseList")})
