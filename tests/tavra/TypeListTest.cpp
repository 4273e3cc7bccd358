// The run-time type test: hashes of class names in constructor order.
#include "tavra/include/NameHash.h"
#include "tavra/include/TypeList.h"

#include <gtest/gtest.h>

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

} // namespace
