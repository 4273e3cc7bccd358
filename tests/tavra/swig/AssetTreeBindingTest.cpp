// The script faces of the asset tree: assets, scene graph objects, nodes, clips,
// components, libraries and name spaces, driven from a loaded movie's own state.
#include "foundation/SwigBinding.h"
#include "platform/script/Script.h"
#include "tavra/include/Component.h"
#include "tavra/include/Group.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Scene.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/include/Vector3Property.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"

#include "tests/support/RuntimeBlockCounter.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/MovieDocumentBuilders.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace {

using testsupport::Property;

using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::MovieDocumentWriter;


// Builds a small movie document, loads it and runs Lua in the loaded scene's own state, then
// compares what scripts see with the C++ objects. Object makes one document node with its type and
// instance name, and adds a Children list only when there are children, so calls can be nested to
// form a tree. Run reports the error text of a chunk, Eval returns an expression as text, and
// Update drives one scene update. Tests share nothing, since SetUp loads a new movie for each.
MovieDocumentNode Object(const std::u16string &type, const std::u16string &name, std::vector<MovieDocumentNode> children = {})
{
    MovieDocumentNode object(u"Object");
    object.Value(u"Type", type).Child(Property(u"Instance Name", name));
    if (!children.empty()) {
        MovieDocumentNode list(u"Children");
        for (MovieDocumentNode &child : children)
            list.Child(std::move(child));
        object.Child(std::move(list));
    }
    return object;
}

// A scene holding "box" (a group) with "inner" (a group) beneath it.
class AssetTreeBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MovieDocumentNode children(u"Children");
        children.Child(Object(u"Group", u"box", {Object(u"Group", u"inner")}));
        MovieDocumentNode movieNode(u"Movie");
        movieNode.Child(Property(u"Platform", std::u16string(u"GLESPlatform")))
            .Child(MovieDocumentNode(u"LibraryManager"))
            .Child(std::move(MovieDocumentNode(u"Scene")
                                 .Child(Property(u"Instance Name", std::u16string(u"page")))
                                 .Child(std::move(children))));
        MovieDocumentWriter::WriteFile(folder.HostPath("tree.tavra"), MovieDocumentWriter::Write(movieNode));

        movie = new tavra::Movie;
        ASSERT_TRUE(movie->Load(folder.EnginePath(u"tree.tavra").c_str(), u"en-US"));
        scene = movie->GetActiveScene();
        ASSERT_NE(scene, nullptr);
        // The state belongs to the scene, and box, inner and _root are globals in it. Pointers and
        // scripts therefore speak of the same objects.
        L = scene->GetLuaState();
        ASSERT_NE(L, nullptr);
        tavra::Asset *found = nullptr;
        ASSERT_TRUE(scene->FindFirst(Bstrlib::BString(u"box"), &found));
        // FindFirst yields a plain Asset. The cast is valid because the document above declares
        // both box and inner as Group.
        box = static_cast<tavra::Group *>(found);
        ASSERT_TRUE(scene->FindFirst(Bstrlib::BString(u"inner"), &found));
        inner = static_cast<tavra::Group *>(found);
    }

    // "" on success, else the error text (or "<nil>" for an error value of nil).
    std::string Run(const std::string &code)
    {
        return testsupport::RunChunk(L, code);
    }

    // Wrapping the expression in tostring turns booleans, numbers and nil into text, so "true" or
    // "nil" can be compared directly. A failure comes back with the prefix "error: " and thus
    // cannot be mistaken for a value.
    std::string Eval(const std::string &expression)
    {
        const std::string chunk = "return tostring(" + expression + ")";
        if (luaL_dostring(L, chunk.c_str()) != 0) {
            std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<value>";
            // Clears the whole stack, so a failed expression leaves nothing behind for the next
            // one.
            lua_settop(L, 0);
            return "error: " + error;
        }
        // Copied before the pop, since Lua guarantees the characters only while the string is on
        // the stack.
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    // One call is one update of the whole scene, so handlers connected to a node's onUpdate run
    // once per call.
    void Update()
    {
        tavra::UpdateContext context;
        scene->Update(context);
    }

    testsupport::MovieDocumentFolder folder;
    boost::intrusive_ptr<tavra::Movie> movie;
    // These pointers are borrowed from the loaded movie and the fixture never frees them. A test
    // that deletes a node has to clear its pointer.
    tavra::Scene *scene = nullptr;
    tavra::Group *box = nullptr;
    tavra::Group *inner = nullptr;
    lua_State *L = nullptr;
};

TEST_F(AssetTreeBindingTest, ConstructorsMakeDetachedObjectsOfTheirClass)
{
    struct Case {
        const char *constructor;
        const char *pretty;
        const char *type;      // the class name its type list holds
        const char *typeName;  // what Type reads: only concrete classes store one
    };
    // For Node the columns differ: TypeOf('Node') is true, but Type reads "Asset", because Node
    // stores no name of its own. Scripts should test classes with TypeOf rather than by comparing
    // Type.
    const Case cases[] = {
        {"Asset", "tavra::Asset *", "Asset", "Asset"},
        {"SceneGraphObject", "tavra::SceneGraphObject *", "SceneGraphObject", "Asset"},
        {"Node", "tavra::Node *", "Node", "Asset"},
        {"Group", "tavra::Group *", "Group", "Group"},
        {"Behavior", "tavra::Behavior *", "Behavior", "Behavior"},
        {"MovieClip", "tavra::MovieClip *", "MovieClip", "MovieClip"},
        {"Scene", "tavra::Scene *", "Scene", "Scene"},
        {"ComponentClip", "tavra::ComponentClip *", "ComponentClip", "ComponentClip"},
        {"Component", "tavra::Component *", "Component", "Component"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.constructor);
        // The constructor text is part of every expression, so each check gets a new object and
        // none depends on an earlier one.
        const std::string made = std::string(c.constructor) + "()";
        EXPECT_EQ(Eval("swig_type(" + made + ")"), c.pretty);
        EXPECT_EQ(Eval(made + ".Type"), c.typeName);
        EXPECT_EQ(Eval(made + ":TypeOf('" + c.type + "')"), "true");
        EXPECT_EQ(Eval(made + ":TypeOf('Asset')"), "true");
        EXPECT_EQ(Eval(made + ":GetParent()"), "nil");
        EXPECT_EQ(Eval(made + ":GetMovieClip()"), "nil");
        EXPECT_EQ(Eval(made + ":GetMovie()"), "nil");
    }
    EXPECT_EQ(Eval("swig_type(Library())"), "tavra::Library *");
    // TypeOf accepts the object's class and its bases, not classes derived from it: a Group is a
    // Node but no Scene, and a Behavior is an asset but no Node.
    EXPECT_EQ(Eval("Group():TypeOf('Node')"), "true");
    EXPECT_EQ(Eval("Group():TypeOf('Scene')"), "false");
    EXPECT_EQ(Eval("Group():TypeOf('')"), "false");
    EXPECT_EQ(Eval("Scene():TypeOf('MovieClip')"), "true");
    EXPECT_EQ(Eval("Behavior():TypeOf('Node')"), "false");
}

TEST_F(AssetTreeBindingTest, WalksTheTreeWithDeclaredAndOwnClasses)
{
    EXPECT_EQ(Eval("swig_type(box)"), "tavra::Group *") << "a name space global carries the object's own class";
    // GetParent pushes its result with the class it declares, Asset, although the object is a
    // Group. That is why Position, which belongs to a more derived class, reads as nil on it.
    EXPECT_EQ(Eval("swig_type(inner:GetParent())"), "tavra::Asset *");
    EXPECT_EQ(Eval("inner:GetParent().Position"), "nil") << "a parent value is of class Asset";
    // swig_equals compares the objects behind the values, so it holds even though the two values
    // carry different classes.
    EXPECT_EQ(Eval("swig_equals(inner._parent, box)"), "true");
    EXPECT_EQ(Eval("swig_type(inner:GetMovieClip())"), "tavra::MovieClip *");
    EXPECT_EQ(Eval("swig_equals(inner:GetMovieClip(), _root)"), "true");
    EXPECT_EQ(Eval("swig_type(box:GetMovie())"), "tavra::Movie *");
    EXPECT_EQ(Eval("box:GetInstanceName() .. ',' .. inner.InstanceName"), "box,inner");
    EXPECT_EQ(Eval("box._xmouse .. ',' .. box:GetMouseY()"), "0,0");

    EXPECT_EQ(Eval("swig_type(box.Namespace)"), "tavra::INamespace *") << "the getter's declared class";
    EXPECT_EQ(Eval("swig_type(box:GetNamespace():FindName('inner'))"), "tavra::Group *");
    EXPECT_EQ(Eval("box.Namespace:FindName('nobody')"), "nil");
    // These steps build on each other: the name is taken, a second registration is refused, the
    // lookup still finds inner, and unregistering frees the name.
    EXPECT_EQ(Eval("box.Namespace:RegisterName('alias', inner)"), "true");
    EXPECT_EQ(Eval("box.Namespace:RegisterName('alias', box)"), "false") << "the first registration keeps the name";
    EXPECT_EQ(Eval("swig_equals(box.Namespace:FindName('alias'), inner)"), "true");
    EXPECT_EQ(Eval("box.Namespace:UnregisterName('alias', inner)"), "true");
    EXPECT_EQ(Eval("box.Namespace:FindName('alias')"), "nil");
}

TEST_F(AssetTreeBindingTest, ScriptsBuildAndReorderTheTree)
{
    // Once attached, the node is disowned by its script value. Otherwise Lua's collector could
    // delete a node that is still in the tree.
    ASSERT_EQ(Run("added = Group() ; ok = box:Attach(added) ; swig_disown(added)"), "");
    EXPECT_EQ(Eval("ok"), "true");
    ASSERT_EQ(box->GetChildren().size(), 2u);
    EXPECT_EQ(box->GetChildren()[0], inner);
    EXPECT_EQ(Eval("box:MoveAssetToBeginning(added)"), "true");
    // The new node moved to index 0 and pushed inner from 0 to 1.
    EXPECT_EQ(box->GetChildren()[1], inner);
    EXPECT_EQ(Eval("swig_equals(added:GetParent(), box)"), "true");
    EXPECT_EQ(Eval("box:MoveAssetToEnd(Group())"), "false") << "not a child";
    // Detaching does not delete: the node stays usable through its value, and has no owner until
    // it is attached again below.
    EXPECT_EQ(Eval("box:Detach(added)"), "true");
    EXPECT_EQ(box->GetChildren().size(), 1u);
    EXPECT_EQ(Eval("added:GetParent()"), "nil");
    // The value was disowned: back in the tree, the tree deletes it.
    EXPECT_EQ(Eval("inner:Attach(added)"), "true");
    EXPECT_EQ(inner->GetChildren().size(), 1u);
}

TEST_F(AssetTreeBindingTest, TagsHoldAnyScriptValue)
{
    ASSERT_EQ(Run("t = {} ; box:SetTag(t)"), "");
    // rawequal shows that the very same table comes back, not a copy, through both the method and
    // the attribute.
    EXPECT_EQ(Eval("rawequal(box:GetTag(), t)"), "true");
    EXPECT_EQ(Eval("rawequal(box.Tag, t)"), "true");
    ASSERT_EQ(Run("box.Tag = 'label'"), "");
    EXPECT_EQ(Eval("box:GetTag()"), "label");
    ASSERT_EQ(Run("box:SetTag(nil)"), "");
    EXPECT_EQ(Eval("box:GetTag()"), "nil");
    // Setting nil empties the tag on the C++ side as well, rather than storing a nil value.
    EXPECT_TRUE(box->GetTag().IsEmpty());
    EXPECT_EQ(Eval("inner.Tag"), "nil");

    // Read from another state, a tag is nil rather than that state's registry slot.
    ASSERT_EQ(Run("box:SetTag({})"), "");
    lua_State *other = platform::script::NewState();
    // The second state needs the bindings loaded and its own value for the same Group before its
    // script can call GetTag.
    luaopen_tavra(other);
    lodrin::SwigScriptObject{tavra::Group::s_pvSwigType, box, 0}.Push(other);
    lua_setglobal(other, "box");
    ASSERT_EQ(luaL_dostring(other, "return box:GetTag()"), 0);
    EXPECT_TRUE(lua_isnil(other, -1));
    platform::script::Close(other);
}

TEST_F(AssetTreeBindingTest, PropertiesAndFrames)
{
    ASSERT_EQ(Run("box._visible = false ; box:SetInFrame(3) ; box.Duration = 12"), "");
    EXPECT_FALSE(box->GetVisible());
    EXPECT_EQ(box->GetInFrame(), 3);
    EXPECT_EQ(box->GetDuration(), 12);
    EXPECT_EQ(Eval("tostring(box:GetVisible()) .. box.InFrame .. ',' .. box:GetDuration()"), "false3,12");

    // Frames are whole numbers for the clip: 7.9 is cut to 7, not rounded to 8. No update runs in
    // this test, so the frame stays as written.
    ASSERT_EQ(Run("_root:stop() ; _root:SetCurrentFrame(7.9)"), "");
    EXPECT_FALSE(scene->GetPlaying());
    EXPECT_EQ(scene->GetCurrentFrame(), 7);
    EXPECT_EQ(Eval("_root.Frame .. tostring(_root.IsPlaying)"), "7false");
    ASSERT_EQ(Run("_root.Frame = 2 ; _root:play()"), "");
    EXPECT_EQ(scene->GetCurrentFrame(), 2);
    EXPECT_TRUE(scene->GetPlaying());

    // Focus names are stored as text without being looked up; 'x' names no node and is accepted
    // all the same.
    ASSERT_EQ(Run("box.Focusable = true ; box:SetFocusUpName('inner') ; box.FocusLeftName = 'x'"), "");
    EXPECT_TRUE(box->GetFocusable());
    EXPECT_EQ(box->GetFocusUpName().view(), u"inner");
    EXPECT_EQ(Eval("box.FocusUpName .. box:GetFocusLeftName() .. box.FocusRightName"), "innerx");
}

TEST_F(AssetTreeBindingTest, ScriptHandlersFollowTheTreesEvents)
{
    ASSERT_EQ(Run("updates = 0 ; box.onUpdate:connect(function(self) updates = updates + 1 ; seen = self end)"), "");
    Update();
    Update();
    // Two updates give two calls, and the handler receives the node itself as self.
    EXPECT_EQ(Eval("updates"), "2");
    EXPECT_EQ(Eval("swig_equals(seen, box)"), "true");
    ASSERT_EQ(Run("box.onUpdate:disconnect(box.onUpdate) ; updates = 0"), "");

    // The node is made focusable before Focus is called. The handler stores its argument, which
    // shows both that the event fired and for which node.
    ASSERT_EQ(Run("focused = nil ; inner.onFocusIn:connect(function(self) focused = self end) ; inner.Focusable = true"), "");
    EXPECT_EQ(Eval("inner:HasFocus()"), "false");
    EXPECT_EQ(Eval("inner:Focus()"), "true");
    EXPECT_EQ(Eval("inner:HasFocus()"), "true");
    EXPECT_EQ(Eval("swig_equals(focused, inner)"), "true");
    EXPECT_EQ(Eval("swig_type(box.onPress)"), "lodrin::detail::ILuaEvent *");
    EXPECT_EQ(Eval("swig_type(_root.onFocusOut)"), "lodrin::detail::ILuaEvent *");
}

TEST_F(AssetTreeBindingTest, ErrorTexts)
{
    // Writing a read-only attribute names it in the error. Writing an unknown one raises an error
    // whose value is nil, and reading an unknown one simply gives nil.
    EXPECT_EQ(Run("box._parent = nil"), "Attempt to set immutable variable: _parent");
    EXPECT_EQ(Run("box.Type = 'Scene'"), "Attempt to set immutable variable: Type");
    EXPECT_EQ(Run("box.Nodes = nil"), "Attempt to set immutable variable: Nodes");
    EXPECT_EQ(Run("box.nothing = 1"), "<nil>");
    EXPECT_EQ(Eval("box.nothing"), "nil");
    // Arguments are counted with self as the first, so the value passed after the colon is number
    // 2.
    EXPECT_EQ(Run("box:MoveAssetToEnd(_root)"), "Invalid argument 2") << "a scene is no node";
    // Called with a dot, the 5 takes the place of self, hence argument 1.
    EXPECT_EQ(Run("box.Attach(5, inner)"), "Invalid argument 1");
    EXPECT_EQ(Eval("Library().TypeOf"), "nil") << "a library is no asset";
    // The method is fetched from box and applied to a Library, to show that the type of self is
    // checked at the call and not at the lookup.
    EXPECT_EQ(Run("local f = box.TypeOf f(Library(), 'x')"), "Invalid argument 1");
    // An overloaded method reports its own name instead of an argument number when no overload
    // fits. Neither no argument nor three strings match one.
    EXPECT_EQ(Run("local c = Component() c:SetComponentClipCharacter()"),
              "No matching function for overloaded 'Component_SetComponentClipCharacter'");
    EXPECT_EQ(Run("local c = Component() c:SetComponentClipCharacter('a', 'b', 'c')"),
              "No matching function for overloaded 'Component_SetComponentClipCharacter'");
}

TEST_F(AssetTreeBindingTest, AnUnboundComponentHasNoClip)
{
    // play and stop do nothing without a clip, and must not raise an error.
    EXPECT_EQ(Run("c = Component() ; c:play() ; c:stop()"), "");
    EXPECT_EQ(Eval("c:GetComponentClip()"), "nil");
    // The result is true even though nothing was found, so it does not prove a binding;
    // GetComponentClip does.
    EXPECT_EQ(Eval("c:SetComponentClipCharacter('missing')"), "true") << "a failed lookup keeps the old binding";
    EXPECT_EQ(Eval("c:GetComponentClip()"), "nil");
}

TEST_F(AssetTreeBindingTest, TransformAttributesCopyPropertyValues)
{
    ASSERT_TRUE(lodrin::swig::Type<tavra::Vector3Property>::descriptor) << "Vector3Property has its script class";
    box->GetPosition() = tavra::Vector3(lodrin::fixed::FromInt(1), lodrin::fixed::FromInt(2), lodrin::fixed::FromInt(3));
    EXPECT_EQ(Eval("swig_type(box.Position)"), "tavra::Vector3Property *");
    ASSERT_EQ(Run("inner.Position = box.Position"), "");
    // The assignment copies 1, 2, 3 into the property inner already has. Equal values at two
    // addresses show that the nodes do not share one property object.
    EXPECT_TRUE(inner->GetPosition().Get() == box->GetPosition().Get());
    EXPECT_NE(&inner->GetPosition(), &box->GetPosition());
    // Only a property of the same kind is accepted. A bare Vector3, nil and a position offered as
    // an opacity are all refused as argument 2, the assigned value.
    EXPECT_EQ(Run("inner.Position = Vector3()"), "Invalid argument 2");
    EXPECT_EQ(Run("inner.Position = nil"), "Invalid argument 2");
    EXPECT_EQ(Run("inner.Opacity = box.Position"), "Invalid argument 2");
    EXPECT_EQ(Run("inner.Opacity = box.Opacity"), "");
}

TEST_F(AssetTreeBindingTest, NodeListsNameTheChildren)
{
    ASSERT_TRUE(lodrin::swig::Type<std::vector<lodrin::SwigScriptObject>>::descriptor) << "node lists have their script class";
    EXPECT_EQ(Eval("box.Nodes:size()"), "1");
    // Node lists count from 0, unlike Lua's own tables, so index 0 is the first child.
    EXPECT_EQ(Eval("swig_equals(box:GetLuaNodes()[0], inner)"), "true");
    EXPECT_EQ(Eval("swig_equals(_root.Nodes[0], box)"), "true");
    EXPECT_EQ(Eval("inner.Nodes:size()"), "0");
}

// Walking a node's children hands out one value per child for as long as the
// child lives: every lookup is the same value, and only the list itself takes
// blocks of the state.
TEST_F(AssetTreeBindingTest, NodeListsHandOutOneValuePerNode)
{
    // The value is kept in a global, so that the comparisons below set later lookups against this
    // first one, and the child's value exists before blocks are counted.
    ASSERT_EQ(Run("held = box.Nodes[0]"), "");
    struct Case {
        const char *expression;
        const char *expected;
    };
    const Case cases[] = {
        {"rawequal(held, box.Nodes[0])", "true"},
        {"rawequal(held, box:GetLuaNodes()[0])", "true"},
        {"held == inner", "true"},
        {"held ~= box", "true"},
        {"swig_type(held)", "tavra::Group *"},
        {"held.InstanceName", "inner"},
        {"held.Nodes:size()", "0"},
        {"rawequal(_root.Nodes[0], _root:GetLuaNodes()[0])", "true"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

    // The same walk with and without reading the child: reading it takes nothing.
    ASSERT_EQ(Run("function listOnly() local n = box.Nodes return n:size() end "
                  "function withChild() local n = box.Nodes local c = n[0] return c.InstanceName end"),
              "");
    // Counts the blocks taken in the state over twenty calls of one global function. Asking for no
    // results leaves the stack level, so the next call starts alike.
    const auto blocksOf = [this](const char *function) {
        testsupport::RuntimeBlockCounter counter(L);
        for (int i = 0; i < 20; ++i) {
            lua_getglobal(L, function);
            EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
        }
        return counter.Blocks();
    };
    // Both functions fetch the list, so its cost appears on each side. Any extra block for the
    // child's value would make the first count larger.
    EXPECT_EQ(blocksOf("withChild"), blocksOf("listOnly"));
}

// A node that dies leaves its value naming nothing: scripts that still hold it
// are refused, and lists no longer hand it out.
TEST_F(AssetTreeBindingTest, AValueOfANodeThatDiedIsRefused)
{
    // The name is read while the node lives. It is a plain string and therefore outlasts the node,
    // as the last check shows.
    ASSERT_EQ(Run("held = box.Nodes[0] ; name = held.InstanceName"), "");
    // The node must leave the tree before it is deleted. From then on box no longer refers to it,
    // and the test, as its only holder, deletes it once.
    ASSERT_TRUE(box->Detach(inner));
    delete inner;
    inner = nullptr;
    // As self, the value of the dead node is refused as argument 1.
    EXPECT_EQ(Run("local x = held.InstanceName"), "Invalid argument 1");
    EXPECT_EQ(Run("held:MoveAssetToEnd(held)"), "Invalid argument 1");
    // Passed as the node to move, the same value raises no error. Comparing it with another value
    // also remains possible and gives false.
    EXPECT_EQ(Run("box:MoveAssetToEnd(held)"), "");
    EXPECT_EQ(Eval("held == box"), "false");
    EXPECT_EQ(Eval("box.Nodes:size()"), "0");
    EXPECT_EQ(Eval("name"), "inner");
}

} // namespace
