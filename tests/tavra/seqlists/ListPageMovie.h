#pragma once
// The list page: a grouped sequential list of 10,000 entries (a header over each
// ten) and a tile list of the same entries, one shown at a time, both built
// by the page's script from the movie's library. The rows scroll by touch (the
// page turns finger moves into scroll deltas and a lift into momentum) and by
// keys: a row's bar takes the focus, and up and down move it from row to row.
// Each row's bar has the colour of its entry's last digit, so a picture tells
// which entry is drawn where.
#include "foundation/Fixed.h"
#include "tavra/include/Color.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector3.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/MovieDocumentNode.h"
#include "tests/support/MovieDocumentWriter.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace listpage {

using testsupport::Blob;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kEntries = 10000;
constexpr int kRowHeight = 40;
constexpr int kHeaderHeight = 20;
constexpr int kTileWidth = 200;
constexpr int kTileHeight = 100;

// The colour of entry v's row: one library character per last digit.
inline tavra::Color EntryColor(int v)
{
    return tavra::Color(uint8_t(20 + (v % 10) * 23), uint8_t(200 - (v % 10) * 15), 60, 255);
}

constexpr const char *kPageScript = R"(
local rows = this
local movie = rows:GetMovie()

local entries = VectorNotifyint()
for v = 0, 9999 do entries:push_back(v) end

-- Rows and headers are made by the page: a row's character follows its last digit.
local rowGenerator = LUASequentialGeneratorint(entries)
rowGenerator.RecycleHeaders = true
rowGenerator.GroupFunction:connect(function(v, previous)
    if math.floor(v / 10) ~= math.floor(previous / 10) then return 1 end
    return 0
end)
rowGenerator.ExtendCanCreateHeaders:connect(function(handled) handled.value = true return true end)
rowGenerator.ExtendInternalCreateNode:connect(function(v, item, handled)
    item.value = rowGenerator:CreateComponentFromLibrary(movie, "listpage", 10 + v % 10)
    handled.value = true
end)
rowGenerator.ExtendInternalCreateHeader:connect(function(v, item, handled)
    item.value = rowGenerator:CreateComponentFromLibrary(movie, "listpage", 2)
    handled.value = true
end)
local rowLayout = SequentialLayout()
rowLayout:SetItemSize(400, 40, 0)
rowLayout:SetHeaderSize(400, 20, 0)
rows:SetLayout(rowLayout)
rows:SetGenerator(rowGenerator)

-- The finger drags the rows; lifting it leaves the last step as momentum.
local lastY, step = nil, 0
Mouse.onDown:connect(function()
    if rows._visible then lastY, step = Mouse.y, 0 rows:ClearMomentum() end
end)
Mouse.onMove:connect(function()
    if lastY then
        step = lastY - Mouse.y
        rows:ApplyScrollDelta(Vector3F(0, step, 0))
        lastY = Mouse.y
    end
end)
Mouse.onUp:connect(function()
    if lastY then rows:ApplyMomentum(Vector3F(0, step, 0)) lastY = nil end
end)

-- The two lists share the screen; one shows at a time.
local views = {rows = rows}
function ShowList(name)
    for key, view in pairs(views) do view._visible = (key == name) end
end

function SetUpTiles(tiles)
    views.tiles = tiles
    tiles._visible = false
    local tileGenerator = LibraryGeneratorint(entries, movie, "listpage", 3)
    tileGenerator.RecycleItems = true
    local tileLayout = TileLayout()
    tileLayout:SetItemSize(200, 100, 0)
    tiles:SetLayout(tileLayout)
    tiles:SetGenerator(tileGenerator)
end
)";

constexpr const char *kTilesScript = R"(
SetUpTiles(this)
)";

inline lodrin::fixed F(double value) { return lodrin::fixed::FromRaw(int32_t(value * 65536.0)); }

using testsupport::Children;
using testsupport::Property;

inline int AppendChunk(lua_State *, const void *data, size_t size, void *ud)
{
    auto *out = static_cast<Blob *>(ud);
    out->insert(out->end(), static_cast<const uint8_t *>(data), static_cast<const uint8_t *>(data) + size);
    return 0;
}

// Binary documents carry scripts precompiled.
inline Blob Compile(const char *source)
{
    Blob chunk;
    lua_State *L = luaL_newstate();
    EXPECT_EQ(luaL_loadstring(L, source), 0) << lua_tostring(L, -1);
    lua_dump(L, &AppendChunk, &chunk);
    lua_close(L);
    return chunk;
}

// A bar w x h at the clip's origin.
inline MovieDocumentNode Bar(double w, double h, tavra::Color color, bool focusable)
{
    MovieDocumentNode sprite(u"Object");
    sprite.Value(u"Type", std::u16string(u"GLESSprite2D"))
        .Child(Property(u"Instance Name", std::u16string(u"bar")))
        .Child(Property(u"Position", tavra::Vector3(F(0), F(0), F(0))))
        .Child(Property(u"Size", tavra::Size(F(w), F(h))))
        .Child(Property(u"Color", color));
    if (focusable)
        sprite.Child(Property(u"Focusable", true));
    return sprite;
}

// A focusable character gives the focus to its bar.
inline MovieDocumentNode Character(int id, const std::u16string &name, double w, double h, tavra::Color color,
                                   bool focusable = false)
{
    MovieDocumentNode object(u"Object");
    object.Child(Property(u"Initial Play State", 0));
    if (focusable)
        object.Child(Property(u"Default Focus", std::u16string(u"bar")));
    object.Child(Children({Bar(w, h, color, focusable)}));
    return std::move(MovieDocumentNode(u"Character")
                         .Value(u"Type", std::u16string(u"ComponentClipCharacter"))
                         .Child(Property(u"LibraryID", id))
                         .Child(Property(u"Name", name))
                         .Child(std::move(object)));
}

inline MovieDocumentNode View(const std::u16string &type, const std::u16string &name, double x, double width,
                              const char *script)
{
    MovieDocumentNode view(u"Object");
    view.Value(u"Type", type)
        .Child(Property(u"Instance Name", name))
        .Child(Property(u"Position", tavra::Vector3(F(x), F(0), F(0))))
        .Child(Property(u"Viewport", tavra::Vector3(F(width), F(kHeight), F(0))))
        .Child(std::move(MovieDocumentNode(u"CharacterReference")
                             .Value(u"LibraryName", std::u16string(u"listpage"))
                             .Value(u"Value", 1)))
        .Child(Property(u"Script", Compile(script)));
    return view;
}

// The movie file "listpage.tavra" (its library is "listpage").
inline MovieDocumentNode Document()
{
    MovieDocumentNode library(u"Library");
    library.Child(Character(1, u"Row", 400, kRowHeight - 2, tavra::Color(255, 255, 255, 255)))
        .Child(Character(2, u"Header", 400, kHeaderHeight - 2, tavra::Color(0, 0, 255, 255)))
        .Child(Character(3, u"Tile", kTileWidth - 4, kTileHeight - 4, tavra::Color(255, 255, 255, 255)));
    for (int digit = 0; digit < 10; ++digit)
        library.Child(Character(10 + digit, u"Row" + std::u16string(1, char16_t(u'0' + digit)), 400, kRowHeight - 2,
                                EntryColor(digit), true));

    MovieDocumentNode camera(u"Object");
    camera.Value(u"Type", std::u16string(u"2D Camera"))
        .Child(Children({View(u"SequentialListView", u"rows", 0, 400, kPageScript),
                         View(u"ListView", u"tiles", 0, 400, kTilesScript)}));

    return testsupport::OneSceneMovie(std::move(library), kWidth, kHeight, u"page", std::move(camera));
}

} // namespace listpage
