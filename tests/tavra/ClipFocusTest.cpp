// Focus through a clip: its "Default Focus" names the child that takes the focus
// when the clip is focused, and takes it back when the focused child leaves.
#include "platform/script/Script.h"
#include "tavra/include/Movie.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/Node.h"
#include "tavra/include/Selection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using tavra::Node;

// clip ("Default Focus" names one of its nodes)
// +-- first
// +-- second
// +-- outside (not named by "Default Focus")
class ClipFocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavra::ObjectContext context;
        context.movie = movie.get();
        context.state = L;
        ASSERT_TRUE(clip->OnAttached(context));
        first = AddNode(u"first");
        second = AddNode(u"second");
        outside = AddNode(u"outside");
    }
    void TearDown() override
    {
        clip->OnDetached();
        clip.reset();
        platform::script::Close(L);
    }

    Node *AddNode(const char16_t *name)
    {
        auto *node = new Node;
        node->SetInstanceName(Bstrlib::BString(name));
        node->SetFocusable(true);
        EXPECT_TRUE(clip->Attach(node));
        // Named here: plain nodes have no script class to register under.
        clip->GetNamespace()->RegisterName(name, node);
        return node;
    }

    tavra::Selection &selection() { return *movie->GetSelection(); }

    lua_State *L = platform::script::NewState();
    std::unique_ptr<tavra::Movie> movie = std::make_unique<tavra::Movie>();
    std::unique_ptr<tavra::MovieClip> clip = std::make_unique<tavra::MovieClip>();
    Node *first = nullptr;
    Node *second = nullptr;
    Node *outside = nullptr;
};

TEST_F(ClipFocusTest, FocusingTheClipFocusesItsDefault)
{
    clip->SetDefaultFocus(Bstrlib::BString(u"second"));
    EXPECT_TRUE(clip->Focus());
    EXPECT_EQ(selection().GetFocus(), second);
    EXPECT_TRUE(second->HasFocus());
    // The clip itself never holds the flag.
    EXPECT_FALSE(clip->HasFocus());
}

TEST_F(ClipFocusTest, ANonFocusableDefaultLeavesTheFocusWhereItWas)
{
    // The focus is in another clip of the movie.
    tavra::MovieClip other;
    tavra::ObjectContext context;
    context.movie = movie.get();
    context.state = L;
    ASSERT_TRUE(other.OnAttached(context));
    auto *elsewhere = new Node;
    elsewhere->SetFocusable(true);
    ASSERT_TRUE(other.Attach(elsewhere));
    ASSERT_TRUE(elsewhere->Focus());

    clip->SetDefaultFocus(Bstrlib::BString(u"second"));
    second->SetFocusable(false);
    EXPECT_FALSE(clip->Focus());
    EXPECT_EQ(selection().GetFocus(), elsewhere);
    EXPECT_TRUE(elsewhere->HasFocus());
    other.OnDetached();
}

TEST_F(ClipFocusTest, FocusingTheClipReturnsToItsLastFocusedChild)
{
    clip->SetDefaultFocus(Bstrlib::BString(u"second"));
    ASSERT_TRUE(outside->Focus());
    second->SetFocusable(false);
    EXPECT_TRUE(clip->Focus());
    EXPECT_EQ(selection().GetFocus(), outside);
}

TEST_F(ClipFocusTest, DetachingTheFocusedChildFocusesTheDefault)
{
    clip->SetDefaultFocus(Bstrlib::BString(u"second"));
    ASSERT_TRUE(first->Focus());
    ASSERT_TRUE(clip->Detach(first));
    std::unique_ptr<Node> gone(first);
    EXPECT_EQ(selection().GetFocus(), second);
    EXPECT_TRUE(second->HasFocus());
    EXPECT_FALSE(first->HasFocus());
}

TEST_F(ClipFocusTest, DetachingTheDefaultWhileFocusedLeavesNothingFocused)
{
    clip->SetDefaultFocus(Bstrlib::BString(u"first"));
    ASSERT_TRUE(clip->Focus());
    ASSERT_EQ(selection().GetFocus(), first);
    ASSERT_TRUE(clip->Detach(first));
    std::unique_ptr<Node> gone(first);
    EXPECT_EQ(selection().GetFocus(), nullptr);
    EXPECT_FALSE(first->HasFocus());
}


} // namespace
