local request = _request
local application = _application
local navigation = application and application.Navigation

-- Navigation in and out of the page completes at once, traced under the page's
-- name (and the address it was opened with, for a page that reads one).
local function completeNavigation(page, withAddress)
    request.NavigateInFrom:connect(function(direction)
        if withAddress then
            trace(page .. ": navigate in from " .. direction .. " with " .. request.URL:ToString(0))
        else
            trace(page .. ": navigate in from " .. direction)
        end
        request:NavigateComplete()
    end)
    request.NavigateOutTo:connect(function(direction)
        trace(page .. ": navigate out to " .. direction)
        request:NavigateComplete()
    end)
end

-- Back, or home when there is nothing to go back to (a page opened from outside).
local function back()
    if not navigation:NavigateBack() then navigation:NavigateHome() end
end
