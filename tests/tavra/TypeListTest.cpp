// The run-time type test: hashes of class names in constructor order.
#include "tavra/include/NameHash.h"
#include "tavra/include/TypeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using tavra::TypeList;

TEST(TypeListTest, AddTypeKeepsOrderAndTheLastIsCurrent)
{
    TypeList types;
    EXPECT_EQ(types.GetCurrentType(), 0u);
    EXPECT_TRUE(types.AddType(u"Asset"));
    EXPECT_TRUE(types.AddType(u"SceneGraphObject"));
    EXPECT_TRUE(types.AddType(u"MovieClip"));
    EXPECT_EQ(types.GetTypes(),
              (std::vector<uint32_t>{NameHash(u"Asset"), NameHash(u"SceneGraphObject"), NameHash(u"MovieClip")}));
    EXPECT_EQ(types.GetCurrentType(), NameHash(u"MovieClip"));
}

TEST(TypeListTest, NamesWithoutHashAreRefused)
{
    TypeList types;
    types.AddType(u"Asset");
    EXPECT_FALSE(types.AddType(nullptr));
    EXPECT_FALSE(types.AddType(u""));
    EXPECT_EQ(types.GetTypes().size(), 1u);
    EXPECT_EQ(types.GetCurrentType(), NameHash(u"Asset"));
}

TEST(TypeListTest, TypeOfComparesHashesOfTheWholeName)
{
    TypeList types;
    types.AddType(u"Asset");
    types.AddType(u"2D Camera");
    struct Case {
        const char16_t *name;
        bool expected;
    } cases[] = {
        {u"Asset", true}, {u"2D Camera", true}, {u"asset", false}, {u"2D Camera ", false},
        {u"Camera", false}, {u"", false},       {nullptr, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(types.TypeOf(cases[i].name), cases[i].expected) << "case " << i;
    EXPECT_TRUE(types.TypeOf(NameHash(u"Asset")));
    EXPECT_FALSE(types.TypeOf(0u));
}

// Lists that begin alike and then part keep each their own types, however many
// objects built them and in whatever order.
TEST(TypeListTest, ListsThatShareABeginningKeepTheirOwnTypes)
{
    const std::vector<std::vector<const char16_t *>> sequences = {
        {u"Asset", u"SceneGraphObject", u"Node"},
        {u"Asset", u"Behavior"},
        {u"Asset", u"SceneGraphObject", u"Node", u"GLESSprite2D"},
        {u"Asset"},
        {u"Asset", u"SceneGraphObject", u"Node"},
        {u"Asset", u"Asset"},
    };
    std::vector<TypeList> lists(sequences.size());
    for (size_t i = 0; i < sequences.size(); ++i)
        for (const char16_t *type : sequences[i])
            lists[i].AddType(type);
    for (size_t i = 0; i < sequences.size(); ++i) {
        std::vector<uint32_t> expected;
        for (const char16_t *type : sequences[i])
            expected.push_back(NameHash(type));
        EXPECT_EQ(lists[i].GetTypes(), expected) << "list " << i;
        EXPECT_EQ(lists[i].GetCurrentType(), expected.back()) << "list " << i;
        for (const char16_t *name : {u"Behavior", u"Node", u"GLESSprite2D"}) {
            const bool has = std::find(expected.begin(), expected.end(), NameHash(name)) != expected.end();
            EXPECT_EQ(lists[i].TypeOf(name), has) << "list " << i;
        }
    }
    TypeList copy = lists[2];
    lists[2].AddType(u"Later");
    EXPECT_FALSE(copy.TypeOf(u"Later")) << "a copy keeps the types it had";
    EXPECT_TRUE(lists[2].TypeOf(u"Later"));
}

} // namespace
