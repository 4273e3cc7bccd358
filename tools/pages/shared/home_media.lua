
-- Music and photos: their pages, and the player's controls steering what plays.
if application then
    for _, entry in ipairs({{HomeMusic, "Trelin://music.page", "music"}, {HomePhotos, "Trelin://photos.page", "photos"}}) do
        local tile, url, what = entry[1], entry[2], entry[3]
        if tile then tile.onRelease:connect(function() go(url, what) end) end
    end
end
if pcall(require, "launcher_svc") then
    local controller = PlayerController_Instance()
    -- The engine's own status codes: 4 plays, 5 is paused.
    local function showPlayer()
        local status = controller.Status.Value
        if HomeMusicPlayLabel then HomeMusicPlayLabel:SetString(status == 4 and "Pause" or "Play") end
        local title = controller.Title.Value
        if HomeMusicSong then
            HomeMusicSong:SetString(status == 4 and ("♪ " .. title) or (status == 5 and ("Paused: " .. title) or ""))
        end
        trace("home: player " .. status .. " " .. title)
    end
    for _, value in ipairs({controller.Status, controller.Title}) do value.OnValueChanged:connect(showPlayer) end
    showPlayer()
    local function steer(node, what, action)
        if not node then return end
        node.onRelease:connect(function()
            trace("home: player " .. what)
            if not controller:IsAduioEngin() and not controller:LaunchAudio() then
                trace("home: the music engine could not be started")
                if HomeMusicSong then HomeMusicSong:SetString("The music player could not be started") end
                return
            end
            action()
        end)
    end
    steer(HomeMusicPlay, "play or pause", function()
        if controller.Status.Value == 4 then controller:Pause() else controller:Play() end
    end)
    steer(HomeMusicNext, "next", function() controller:PlayNextSong() end)
end
