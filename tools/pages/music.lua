--@include page_opening.lua
completeNavigation("music")
--@include back_and_home.lua
--@include media_helpers.lua
-- Music: what plays, with its cover, position and time left; the transport with
-- shuffle and repeat; the library by artist, album, genre and playlist. A group's
-- row lists its songs; a song's row plays that list from it.
local function say(text)
    set(MusicStatus, text)
    if text ~= "" then trace("music: says " .. text) end
end

if not pcall(require, "audio_manager_svc") then
    say("The music service is not available")
    trace("music: no service")
    return
end

local player = MusicPlayer_Instance()
local db = player:Database()
local tab = "Artists"   -- the library's view
local group = nil       -- the group whose songs are listed; nil: the groups
local shown = nil       -- the list shown: groups, playlists or songs
local showsSongs = false
local playing = nil     -- the songs handed to the engine, for their covers
local generator, layout, scroller = nil, nil, nil

local GROUPS = {
    Artists = {VID_ARTISTS, FID_SONG_ARTIST, VID_SONGS_OF_ARTIST},
    Albums = {VID_ALBUMS, FID_SONG_ALBUM, VID_SONGS_OF_ALBUM},
    Genres = {VID_GENRES, FID_SONG_GENRE, VID_SONGS_OF_GENRE},
}

-- The song that plays (its file), for the mark on its row.
local playingPath = ""

-- `keep`: the list stays where it is scrolled (the same list, its rows marked anew).
local function showList(result, songs, what, keep)
    shown, showsSongs = result, songs
    local count = result and result:GetCount() or 0
    set(MusicEmpty, count == 0 and "Nothing here yet" or "")
    set(MusicWhere, what)
    trace("music: list " .. what .. " " .. count)
    if not (MusicList and result) then return end
    if generator then
        generator.Collection = result
        if not keep then scroller:Top() end
        return
    end
    generator = LibraryGeneratorMusicInfo(result, MusicList:GetMovie(), "pages", FIGURES.MUSIC_ROW)
    generator.RecycleItems = false
    layout = TileLayout()
    layout:SetItemSize(440, FIGURES.ROW_H, 0)
    scroller = require("listscroll").Attach(MusicList, layout, request.NavigateOutTo)
    MusicList:SetLayout(layout)
    MusicList:SetGenerator(generator)
end

-- The playlists: a list view of their own (their records are not songs).
local lists, listGenerator, listScroller = nil, nil, nil

local function showPlaylists()
    lists = db.AllPlaylists
    local count = lists and lists:GetCount() or 0
    if MusicList then MusicList:SetVisible(false) end
    if MusicPlaylists then MusicPlaylists:SetVisible(true) end
    set(MusicEmpty, count == 0 and "No playlists yet" or "")
    set(MusicWhere, "Playlists")
    trace("music: list Playlists " .. count)
    if not (MusicPlaylists and lists) then return end
    if listGenerator then
        listGenerator.Collection = lists
        listScroller:Top()
        return
    end
    listGenerator = LibraryGeneratorPlaylistInfo(lists, MusicPlaylists:GetMovie(), "pages", FIGURES.LIST_ROW)
    listGenerator.RecycleItems = false
    local listLayout = TileLayout()
    listLayout:SetItemSize(440, FIGURES.ROW_H, 0)
    listScroller = require("listscroll").Attach(MusicPlaylists, listLayout, request.NavigateOutTo)
    MusicPlaylists:SetLayout(listLayout)
    MusicPlaylists:SetGenerator(listGenerator)
end

local function showGroups()
    group = nil
    if tab == "Playlists" then
        showPlaylists()
        return
    end
    if MusicPlaylists then MusicPlaylists:SetVisible(false) end
    if MusicList then MusicList:SetVisible(true) end
    local view = GROUPS[tab]
    local ok, selected = pcall(function() return db:SelectGroup(view[1], view[2], MusicWhereConditions()) end)
    if not ok or not selected then
        say("The library could not be read" .. (ok and "" or (": " .. tostring(selected))))
        showList(nil, false, tab)
        return
    end
    say("")
    showList(db.CurGroupList, false, tab)
end

local groupTitle = nil

local function showSongs(name, title, keep)
    group, groupTitle = name, title
    local where = MusicWhereConditions()
    where:AddCondition(name)
    local view = tab == "Playlists" and VID_SONGS_INFO_OF_PLAYLIST or GROUPS[tab][3]
    local ok, selected = pcall(function() return db:Select(view, where) end)
    if not ok or not selected then
        say("The songs of " .. name .. " could not be read")
        return
    end
    say("")
    if MusicPlaylists then MusicPlaylists:SetVisible(false) end
    if MusicList then MusicList:SetVisible(true) end
    showList(db.CurMusicList, true, title or name, keep)
end

function ShowPlaylistRow(row)
    local record = listGenerator and listGenerator:GetDataForItem(row._parent)
    if not record then return end
    local name, uid = record.Name, record.UID
    set(findNode(row, "PlaylistRowName"), name)
    local bar = findNode(row, "PlaylistRowBar")
    if bar and listScroller then
        listScroller:OnTap(bar, function()
            trace("music: playlist " .. name .. " " .. uid)
            showSongs(uid, name)
        end)
    end
end

local function playFrom(index)
    if not db:SetPlayingList() then
        say("The songs could not be handed to the player")
        return
    end
    playing = db.CurMusicList
    trace("music: play from " .. index .. " of " .. db.Count)
    if not player:IsHooked() and not player:Hook() then
        say("The music engine could not be started")
        return
    end
    player:ReloadListPlay(index)
end

function ShowMusicRow(row)
    local record = generator and generator:GetDataForItem(row._parent)
    if not (record and shown) then return end
    local index = -1
    for i = 0, shown:GetCount() - 1 do
        if swig_equals(shown:GetItem(i), record) then index = i; break end
    end
    local name = record.Title
    local plays = showsSongs and playingPath ~= "" and record.FilePath == playingPath
    set(findNode(row, "MusicRowName"), (plays and "▶ " or "") .. (name ~= "" and name or "(unknown)"))
    set(findNode(row, "MusicRowNote"), showsSongs and record.Artist or "")
    local bar = findNode(row, "MusicRowBar")
    if bar then bar:SetColor(plays and Color(255, 222, 140) or Color(244, 236, 248)) end
    if plays then trace("music: row " .. index .. " plays") end
    if bar and scroller then
        scroller:OnTap(bar, function()
            trace("music: row " .. index .. " " .. name)
            if showsSongs then playFrom(index) else showSongs(name) end
        end)
    end
end

-- The library's song of that title by that artist (its cover with it), the last
-- one found kept: the song may have been started anywhere (home's Play, Play
-- here, a list handed over before the page opened).
local found = {key = nil, song = nil}
local function librarySong(title, artist)
    if title == "" or artist == "" then return nil end
    local key = artist .. "\n" .. title
    if found.key == key then return found.song end
    local where = MusicWhereConditions()
    where:AddCondition(artist)
    local ok, songs = pcall(function() return db:GetList(VID_SONGS_OF_ARTIST, where) end)
    local song = nil
    if ok and songs then
        for i = 0, songs:GetCount() - 1 do
            if songs:GetItem(i).Title == title then song = songs:GetItem(i); break end
        end
    end
    found.key, found.song = key, song
    return song
end

-- What plays: the engine's values through the player's events. The engine names
-- the song it plays; the list handed to it here is only where its cover is
-- looked for first.
local function showPlaying()
    local index = player.CurTrackIndex
    local song = playing and playing:GetItem(index)
    local controller = nil
    if pcall(require, "launcher_svc") then controller = PlayerController_Instance() end
    local title = controller and controller.Title.Value or ""
    local artist = controller and controller.ArtistName.Value or ""
    if song and title ~= "" and song.Title ~= title then song = nil end
    if not song then song = librarySong(title, artist) end
    if song then title, artist = song.Title, song.Artist end
    set(MusicSongTitle, title ~= "" and title or "Nothing is playing")
    set(MusicArtist, artist)
    local art = song and song.ArtPath or ""
    if MusicArt then
        local image = nil
        if art ~= "" then
            image = Image()
            if not image:LoadFile(art) then image = nil end
        end
        if image then
            MusicArt:SetColor(Color(255, 255, 255))
            MusicArt:SetTexture(image:GetTexture())
        else
            MusicArt:SetColor(Color(90, 60, 110))
        end
        set(MusicArtLabel, image and "" or "No cover")
    end
    trace("music: now playing " .. index .. " " .. title .. (art ~= "" and " with cover" or ""))
    -- The playing row's mark moves with the song.
    local path = song and song.FilePath or ""
    if path ~= playingPath then
        playingPath = path
        if showsSongs and group then showSongs(group, groupTitle, true) end
    end
end

local STATES = {[MP_STATUS_SEARCHING] = "Looking for music…", [MP_STATUS_STOPPED] = "Stopped",
                [MP_STATUS_PLAYING] = "Playing", [MP_STATUS_PAUSED] = "Paused",
                [MP_STATUS_NOMUSIC] = "No music found", [MP_STATUS_CLOSE] = "The player has closed",
                [MP_STATUS_READY] = "Ready"}

local function showStatus(status)
    set(MusicState, STATES[status] or "")
    set(MusicPlayLabel, status == MP_STATUS_PLAYING and "Pause" or "Play")
    trace("music: status " .. status)
    -- A song that starts again at the same place changes no index: show it here too.
    if status == MP_STATUS_PLAYING then showPlaying() end
end

local function showSettings(repeatMode, shuffle)
    if MusicShuffle then MusicShuffle:SetColor(shuffle and Color(200, 120, 40) or Color(104, 52, 128)) end
    set(MusicShuffleLabel, shuffle and "Shuffle on" or "Shuffle")
    local names = {[MP_REPEAT_OFF] = "Repeat", [MP_REPEAT_ON] = "Repeat all", [MP_REPEAT_ONE] = "Repeat one"}
    set(MusicRepeatLabel, names[repeatMode] or "Repeat")
    if MusicRepeat then
        MusicRepeat:SetColor(repeatMode ~= MP_REPEAT_OFF and Color(200, 120, 40) or Color(104, 52, 128))
    end
    trace("music: repeat " .. repeatMode .. " shuffle " .. tostring(shuffle))
end

local handlers = {
    {player.onPositionChange, function(position, remaining, fraction)
        set(MusicPosition, position)
        set(MusicRemaining, remaining)
        if MusicBarFill then MusicBarFill.Size.width = 324 * fraction end
        trace("music: position " .. position .. " " .. remaining)
    end},
    {player.onPlayStatusChange, showStatus},
    {player.onPlayingIndexChange, function() showPlaying() end},
    {player.onSettingChange, showSettings},
    {player.onListChange, function() if not showsSongs then showGroups() end end},
    {player.onMessageStr, function(text) say(text) end},
}
for _, h in ipairs(handlers) do h[1]:connect(h[2]) end
request.NavigateOutTo:connect(function()
    for _, h in ipairs(handlers) do h[1]:disconnect(h[2]) end
end)

local function transport(node, what, action)
    if not node then return end
    node.onRelease:connect(function()
        trace("music: " .. what)
        if not player:IsHooked() and not player:Hook() then
            say("The music engine could not be started")
            return
        end
        say("")
        action()
    end)
end
transport(MusicPlay, "play or pause", function()
    if player.Status == MP_STATUS_PLAYING or player.Status == MP_STATUS_PAUSED then
        player:PlayPause()
    else
        player:StartPlay()
    end
end)
transport(MusicNext, "next", function() player:Forward() end)
transport(MusicPrev, "previous", function() player:Rewind() end)
transport(MusicShuffle, "shuffle", function() player.Shuffle = not player.Shuffle end)
transport(MusicRepeat, "repeat", function() player.Repeat = (player.Repeat + 1) % 3 end)

local TABS = {"Artists", "Albums", "Genres", "Playlists"}

-- The selected tab stands out from the others.
local function markTabs()
    for _, name in ipairs(TABS) do
        local node = _G["MusicTab" .. name]
        if node then node:SetColor(name == tab and Color(200, 120, 40) or Color(104, 52, 128)) end
    end
end

for _, name in ipairs(TABS) do
    local node = _G["MusicTab" .. name]
    if node then
        node.onRelease:connect(function()
            trace("music: tab " .. name)
            tab = name
            markTabs()
            showGroups()
        end)
    end
end
markTabs()

-- Back leaves a group's songs for the groups, else the page.
if application then
    application:SetLeftSoftkey(Softkey("Back", function()
        if group then showGroups() else back() end
    end))
end

-- The engine runs beside the shell: found, or started, as the page opens.
if not player:IsHooked() and not player:Hook() then
    say("The music engine could not be started")
end
showStatus(player.Status)
showSettings(player.Repeat, player.Shuffle)
showPlaying()
showGroups()
trace("music: page script ran")

-- Keys: what a finger taps here, line by line, for the arrows and Return.
require("focus").Attach(request.NavigateOutTo, {
    {MusicPrev, MusicPlay, MusicNext, MusicShuffle, MusicRepeat},
    {MusicTabArtists, MusicTabAlbums, MusicTabGenres, MusicTabPlaylists},
    MusicList,
    MusicPlaylists,
})
