if application then
    application:SetLeftSoftkey(Softkey("Back", function() back() end))
    application:SetRightSoftkey(Softkey("Home", function() navigation:NavigateHome() end))
end
