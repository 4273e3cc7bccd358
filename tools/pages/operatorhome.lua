--@include page_opening.lua
completeNavigation("operatorhome")
--@include back_and_home.lua
--@include people_helpers.lua
-- Operator home: a news ticker scrolling along the top (from the ticker library),
-- the operator's logo and name as the SIM gives them, the five favourite people
-- on an ellipse (a tap opens the person's card) and the browser's bookmarks.
-- What is missing is said where it would show.
local function set(node, value)
    if node then node:SetString(value) end
end

local OPERATORS = {
FIGURES.OPERATORS
}

-- The ticker. An entry shows at once from the strip's left margin and scrolls
-- left until the next one comes, never leaving the strip empty between them; off
-- screen the reader stops and nothing moves.
local TICKER_Y = -FIGURES.TICKER_Y
local TICKER_LEFT = 12
local FRAMES_PER_SECOND = 30
local reader, tickerRunning = nil, false

local function scrollEntry(info)
    local line = info.strTitle .. ": " .. info.strDescription
    set(OpHomeTicker, line)
    set(OpHomeTickerStatus, "")
    -- About the width of the text (on the wide side): its end comes into view
    -- and still stands in the strip's left half when the next entry is due.
    local width = string.len(line) * 11
    local frames = (math.max(1, info.iScrollTime) + 2) * FRAMES_PER_SECOND
    if OpHomeTicker then
        local to = math.min(TICKER_LEFT, FIGURES.PAGE_W / 2 - width)
        OpHomeTicker.Position:Interpolate(Vector3(TICKER_LEFT, TICKER_Y, 0), Vector3(to, TICKER_Y, 0), frames, 0, 0)
    end
    trace("operatorhome: ticker " .. info.strTitle)
end

local function startTicker()
    if not reader or tickerRunning then return end
    reader:Start()
    tickerRunning = true
    trace("operatorhome: ticker started")
end

local function stopTicker()
    if not reader or not tickerRunning then return end
    reader:Stop()
    tickerRunning = false
    if OpHomeTicker then OpHomeTicker.Position:ClearInterpolate() end
    trace("operatorhome: ticker stopped")
end

if pcall(require, "RSSReader_svc") then
    reader = RSSReader_API_YUNQ()
    if reader:Init() then
        reader.onMessageInfoChange:connect(scrollEntry)
        set(OpHomeTickerStatus, "Waiting for news...")
        trace("operatorhome: ticker library loaded")
    else
        reader = nil
        set(OpHomeTickerStatus, "No news: the ticker library is not installed")
        trace("operatorhome: no ticker library")
    end
else
    set(OpHomeTickerStatus, "No news: the ticker is not available")
    trace("operatorhome: no ticker service")
end

-- The operator's name and logo are both the SIM's: the logo's operator names
-- it. The network the phone is on (the name home shows) is said beside it when
-- it is another; without a logo for the SIM that network's name stands alone.
local status = pcall(require, "machine_status_svc") and MachineStatus() or nil
local function networkName()
    return status and status.MobileOperator.Value or ""
end

-- The logo, by the SIM: read as the page is shown, and again whenever the SIM changes.
local logo = nil
local function showOperator(path)
    local file = string.match(path or "", "([^\\]+)$")
    local image = nil
    if path ~= "" then
        image = Image()
        if not image:LoadFile(path) then image = nil end
    end
    local network = networkName()
    local simName = image and file and OPERATORS[file] or nil
    local name = simName or (network ~= "" and network or nil)
    if OpHomeLogo and image then
        OpHomeLogo:SetColor(Color(255, 255, 255))
        OpHomeLogo:SetTexture(image)
    end
    -- Without a logo a plain square covers the last one.
    if OpHomeNoLogo then OpHomeNoLogo.Opacity:Set(image and 0 or 100) end
    set(OpHomeOperator, name or "Unknown operator")
    local note = "No logo for this SIM (or no SIM)"
    if image then
        note = (simName and network ~= "" and network ~= simName) and ("As the SIM says; on network " .. network)
               or "Your operator, as the SIM says"
    end
    set(OpHomeOperatorNote, note)
    trace("operatorhome: operator " .. (name or "unknown") .. " logo " .. (path ~= "" and path or "none") ..
          " network " .. (network ~= "" and network or "none"))
end

if pcall(require, "cril_svc") then
    logo = OperatorLogoCustomization()
    logo.OnLoadLogoComplete:connect(showOperator)
else
    set(OpHomeOperator, networkName() ~= "" and networkName() or "Unknown operator")
    trace("operatorhome: no logo service")
end

--@include phone_call.lua
-- The phone's call shows at the foot while it is on, as on every page that leads to a call.
phoneCall("operatorhome", function(text) set(OpHomeStatus, text) end)

-- The favourite people: position p sits at an angle of the ellipse, the first
-- in front; a tap opens that person's contact page.
local panel = nil
local ANGLES = {270, 342, 54, 126, 198}
local ellipse = nil
local function showPlaces()
    if not panel then return end
    if not ellipse then
        ellipse = Ellipse(FIGURES.RX, FIGURES.RY)
        ellipse:SetCenter(FIGURES.CX, FIGURES.CY)
    end
    local filled = 0
    for p = 0, 4 do
        local place = _G["OpHomePlace" .. p]
        local label = _G["OpHomePlaceName" .. p]
        local x = ellipse:GetPosX(ANGLES[p + 1])
        local y = ellipse:GetPosY(ANGLES[p + 1])
        local name = panel:GetContactName(p)
        if name ~= "" then filled = filled + 1 end
        if place then
            place.Position:Set(Vector3(x - FIGURES.HALF, -(y - FIGURES.HALF), 0))
            local image = nil
            local path = panel:GetContactImagePath(p)
            if path ~= "" then
                image = Image()
                if not image:LoadFile(path) then image = nil end
            end
            if image then
                place:SetColor(Color(255, 255, 255))
                place:SetTexture(image)
            end
        end
        if label then
            -- The first name only: the places stand close together.
            label.Position:Set(Vector3(x - 40, -(y + FIGURES.HALF + 1), 0))
            set(label, name ~= "" and string.match(name, "^%S+") or "Empty")
        end
        trace("operatorhome: place " .. p .. " " .. (name ~= "" and name or "empty"))
    end
    set(OpHomePanelStatus, filled == 0 and "No favourite people yet" or "Tap a person to open their card")
end

-- The contact with this number among its numbers; nil when none (or no contacts).
local NUMBER_FIELDS = {"MobileTelephoneNumber", "HomeTelephoneNumber", "BusinessTelephoneNumber",
                       "Home2TelephoneNumber", "Business2TelephoneNumber", "CompanyTelephoneNumber",
                       "AssistantTelephoneNumber", "PagerNumber", "CarTelephoneNumber", "RadioTelephoneNumber"}
local function contactWithNumber(number)
    if number == "" or not pcall(require, "contacts_database_svc") then return nil end
    local store = ContactDatabase_Instance()
    for _, field in ipairs(NUMBER_FIELDS) do
        local where = ContactWhereCondition()
        where:SetCondition(field, Operator_Equals, number)
        local found = store:Select(where, nil)
        if found and found:GetCount() > 0 then return found:GetItem(0) end
    end
    return nil
end

if pcall(require, "Pentara_manager_svc") then
    panel = QxvPentara()
    panel.OnZeltUpdate:connect(showPlaces)
    for p = 0, 4 do
        local place = _G["OpHomePlace" .. p]
        if place then
            place.onRelease:connect(function()
                local name = panel:GetContactName(p)
                if name == "" then return end
                -- A person's card is their contact page, found by the place's number.
                local contact = contactWithNumber(panel:GetContactPhone(p))
                if contact and navigation then
                    set(OpHomeStatus, "Opening " .. name)
                    trace("operatorhome: open place " .. p .. " " .. name)
                    navigation:Navigate(URL("Trelin://contact.page?id=" .. contact.ID))
                else
                    set(OpHomeStatus, "Cannot open " .. name .. "'s card: " .. name .. " is not among this phone's contacts")
                    trace("operatorhome: no card for place " .. p .. " " .. name)
                end
            end)
        end
    end
    showPlaces()
else
    set(OpHomePanelStatus, "The favourite people are not available")
    trace("operatorhome: no panel service")
end

-- The browser's bookmarks, a list that scrolls under the finger.
local bookmarks, generator, scroller = nil, nil, nil
function ShowBookmarkRow(row)
    local bookmark = generator and generator:GetDataForItem(row._parent)
    if not bookmark then return end
    set(findNode(row, "BookmarkRowName"), bookmark.Name)
    set(findNode(row, "BookmarkRowUrl"), bookmark.Url)
    trace("operatorhome: bookmark " .. bookmark.Name)
    -- A tap hands the address to the browser, or says why it could not.
    local bar = findNode(row, "BookmarkRowBar")
    if bar and scroller then
        scroller:OnTap(bar, function()
            local opened, why = Shell_NavigateTo("iexplore.exe", bookmark.Url)
            local reason = string.find(tostring(why), "not found", 1, true) and "there is no web browser on this phone"
                           or tostring(why)
            set(OpHomeStatus, opened and ("Opening " .. bookmark.Name) or ("Cannot open " .. bookmark.Name .. ": " .. reason))
            trace("operatorhome: open bookmark " .. bookmark.Name .. " " .. (opened and "opened" or tostring(why)))
        end)
    end
end

if pcall(require, "favorites_svc") then
    bookmarks = OperaFavoriteLoader("FIGURES.HOTLIST"):Load()
end
local count = bookmarks and bookmarks:GetCount() or 0
set(OpHomeBookmarksEmpty, bookmarks == nil and "No web favourites: the bookmarks could not be read"
                          or (count == 0 and "No web favourites yet" or ""))
-- The list shows its rows whole: one that goes on says so above it.
set(OpHomeBookmarksMore, count > FIGURES.SHOWN_ROWS and (count .. " in all ▼ drag for more") or "")
trace("operatorhome: bookmarks " .. count)
if bookmarks and count > 0 and OpHomeBookmarks then
    generator = LibraryGeneratorWebFavorite(bookmarks, OpHomeBookmarks:GetMovie(), "pages", FIGURES.BOOKMARK_ROW)
    generator.RecycleItems = false
    local layout = TileLayout()
    layout:SetItemSize(440, FIGURES.ROW_H, 0)
    scroller = require("listscroll").Attach(OpHomeBookmarks, layout, request.NavigateOutTo)
    OpHomeBookmarks:SetLayout(layout)
    OpHomeBookmarks:SetGenerator(generator)
end

-- Shown: the ticker runs and the SIM is read; gone, or behind another program:
-- the ticker stands still.
local function visibility()
    if application.Visibility then startTicker() else stopTicker() end
end
request.NavigateInFrom:connect(function()
    startTicker()
    if logo then logo:Init() end
    if application then application.OnVisibilityChanged:connect(visibility) end
end)
request.NavigateOutTo:connect(function()
    stopTicker()
    if application then application.OnVisibilityChanged:disconnect(visibility) end
end)

trace("operatorhome: page script ran")

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {{OpHomePlace0, OpHomePlace1, OpHomePlace2, OpHomePlace3, OpHomePlace4}, OpHomeBookmarks})
