// Components: clips instantiated from library characters of a written movie
// document, attached beneath their component, updated in its transform and drawn
// as its picture; rebinding, play control, focus, script states and name spaces,
// loading from documents and the script face.
#include "platform/script/Script.h"
#include "tavra/include/Component.h"
#include "tavra/include/ComponentClip.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/Debug.h"
#include "tavra/include/Group.h"
#include "tavra/include/INamespace.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Platform.h"
#include "tavra/include/Scene.h"
#include "tavra/include/Selection.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tavra/swig/tavraluabindings.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/Narrow.h"
#include "tests/support/ScriptChunk.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;

using testsupport::CompileChunk;
using testsupport::Property;
using testsupport::Object;
using testsupport::Children;
using testsupport::CollectTrace;
using testsupport::Traced;
using testsupport::g_traces;

using lodrin::fixed;
using tavra::Component;
using tavra::ComponentClip;
using tavra::ComponentClipCharacter;
using tavra::IDeserializerNode;
using tavra::MovieClip;
using tavra::Node;
using tavra::UpdateContext;
using tavra::Vector3;
using testsupport::MovieDocumentFolder;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::MovieDocumentWriter;

// Runs the binding's open function once per process, through the static's initializer, in a
// throwaway state. SetUp calls it before it builds a movie, and every later call finds the static
// already set and does nothing.
void FillScriptTypes()
{
    static const bool filled = [] {
        lua_State *L = platform::script::NewState();
        luaopen_tavra(L);
        platform::script::Close(L);
        return true;
    }();
    (void)filled;
}

// Evaluates one expression and gives the result back as text, so nil and booleans can be compared
// as strings: "card_script" runs as "return tostring(card_script)" and yields "nil" while the
// global is unset. Statements do not fit after "return", so callers wrap them in "(function() ...
// end)()". Both outcomes pop their one value, which leaves the stack as it was.
std::string Eval(lua_State *L, const std::string &expression)
{
    // A missing state becomes a text that fails the comparison, so the test reports it and goes
    // on.
    if (!L)
        return "no state";
    const std::string chunk = "return tostring(" + expression + ")";
    if (luaL_dostring(L, chunk.c_str()) != 0) {
        // The text is copied before the pop, because the pointer belongs to Lua and may die once
        // the value is off the stack.
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return "error: " + error;
    }
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
}

// Keeps the order of the list, so a comparison checks the sequence as well as the membership.
std::vector<std::string> Names(const tavra::DisplayList &list)
{
    std::vector<std::string> names;
    for (Node *node : list)
        names.push_back(Narrow(node->GetInstanceName()));
    return names;
}

// A component character whose content clip holds the given objects.
MovieDocumentNode Character(int id, const std::u16string &name, std::vector<MovieDocumentNode> content,
                            const std::u16string &defaultFocus = {})
{
    MovieDocumentNode object(u"Object");
    // State 0 is what makes a clip of this character start stopped; the play test relies on it
    // when it first checks GetPlaying.
    object.Child(Property(u"Initial Play State", 0));
    if (!defaultFocus.empty())
        object.Child(Property(u"Default Focus", defaultFocus));
    object.Child(Children(std::move(content)));
    // Value and Child return a reference to the node they were called on, so the finished
    // temporary has to be moved out explicitly; without the move the whole tree would be copied.
    return std::move(MovieDocumentNode(u"Character")
                         .Value(u"Type", std::u16string(u"ComponentClipCharacter"))
                         .Child(Property(u"LibraryID", id))
                         .Child(Property(u"Name", name))
                         .Child(std::move(object)));
}

// Writes both halves of a reference, the library's name and the character's id. The third holder
// in SetUp is built by hand because it needs a reference without the id.
MovieDocumentNode Reference(const std::u16string &libraryName, int id)
{
    return std::move(MovieDocumentNode(u"CharacterReference").Value(u"LibraryName", libraryName).Value(u"Value", id));
}

// A group that notes what reaches it.
class Recording : public tavra::Group {
public:
    // The log is borrowed and must stay alive for as long as this group can still be played,
    // stopped, moved to a frame or drawn.
    Recording(const char16_t *name, std::vector<std::string> *log) : m_log(log) { SetInstanceName(name); }

    // Does not go on to Group::Render, so nodes beneath a Recording would not be drawn; the other
    // overrides do call their base.
    void Render(tavra::RenderContext *) override { Note("render"); }
    void PlayAll() override
    {
        // Noted before the base call, so a node's own entry comes ahead of those from nodes
        // beneath it.
        Note("play");
        Group::PlayAll();
    }
    void StopAll() override
    {
        Note("stop");
        Group::StopAll();
    }
    void SetFrameAll(int frame) override
    {
        Note("frame " + std::to_string(frame));
        Group::SetFrameAll(frame);
    }

private:
    void Note(const std::string &what) { m_log->push_back(what + " " + Narrow(GetInstanceName())); }

    std::vector<std::string> *m_log;
};

// Each test gets a freshly written document and a movie loaded from it. The movie is held by a
// counted pointer, while the library and the scene are plain pointers into it and are valid only
// as long as it lives. A failed ASSERT in SetUp skips the test body, so the tests use both
// pointers without checking them again.
class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillScriptTypes();
        // The collected traces are global; without clearing them, Traced could be satisfied by a
        // message from an earlier test.
        g_traces.clear();
        tavra::Debug::OnTrace.Connect(&CollectTrace);

        // "Card": a focusable face whose script leaves a global behind; "Badge": one dot.
        MovieDocumentNode face = Object(u"Group", u"face");
        // The global is the probe for script states: whichever state ends up holding "ran" is the
        // one the face's script ran in. The face is focusable because the character names it as
        // its default focus.
        face.Child(Property(u"Focusable", true)).Child(Property(u"Script", CompileChunk("card_script = 'ran'")));
        MovieDocumentNode library(u"Library");
        library.Child(Character(1, u"Card", {std::move(face)}, u"face"))
            .Child(Character(2, u"Badge", {Object(u"Group", u"dot")}));

        // Tests pick these by position. Holder 0 is a complete component record with id 2, holder
        // 1 has neither a reference nor an object and so also serves as a character without
        // content, and holder 2 has a reference that lacks its "Value".
        MovieDocumentNode holders(u"Holders");
        holders
            .Child(std::move(MovieDocumentNode(u"Holder")
                                 .Child(Reference(u"pages", 2))
                                 .Child(Property(u"Instance Name", std::u16string(u"loaded")))
                                 .Child(Property(u"Smart Component", true))))
            .Child(std::move(MovieDocumentNode(u"Holder").Child(Property(u"Instance Name", std::u16string(u"bare")))))
            .Child(std::move(MovieDocumentNode(u"Holder").Child(
                std::move(MovieDocumentNode(u"CharacterReference").Value(u"LibraryName", std::u16string(u"pages"))))));

        // This component sits in a "Sheet" of its own and not in the scene, so the scene starts
        // without it and one test can load it as a clip's child.
        MovieDocumentNode panel = Object(u"Component", u"panel");
        panel.Child(Reference(u"pages", 1));
        MovieDocumentNode movieNode(u"Movie");
        movieNode.Child(Property(u"Platform", std::u16string(u"GLESPlatform")))
            .Child(std::move(MovieDocumentNode(u"LibraryManager").Child(std::move(library))))
            .Child(std::move(MovieDocumentNode(u"Scene").Child(Property(u"Instance Name", std::u16string(u"page")))))
            .Child(std::move(holders))
            .Child(std::move(MovieDocumentNode(u"Sheet").Child(Children({std::move(panel)}))));
        MovieDocumentWriter::WriteFile(folder.HostPath("Pages.tavra"), MovieDocumentWriter::Write(movieNode));
        const std::u16string path = folder.EnginePath(u"Pages.tavra");

        movie = new tavra::Movie;
        ASSERT_TRUE(movie->Load(path.c_str(), u"en-US"));

        // The same file is opened a second time, apart from the movie, to give the tests raw nodes
        // that they can pass to Load themselves.
        ASSERT_TRUE(document.Load(path.c_str()));
        ASSERT_TRUE(document.GetChild(NameHash(u"Movie"), root));
        library_ = tavra::LibraryManager::Of(movie.get())->GetLibrary(movie.get(), false);
        ASSERT_NE(library_, nullptr);
        ASSERT_EQ(library_->GetCharacters().size(), 2u);
        scene = movie->GetActiveScene();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->GetLuaState(), nullptr);
    }

    // OnTrace outlives the fixture, so a connection left behind would be joined by another one at
    // the next SetUp.
    void TearDown() override { tavra::Debug::OnTrace.Disconnect(&CollectTrace); }

    // Takes a position, not a library id: id 1 ("Card") is at index 0 and id 2 ("Badge") at index
    // 1. The cast holds because SetUp writes both characters with the type
    // "ComponentClipCharacter".
    ComponentClipCharacter *CharacterAt(size_t index)
    {
        return static_cast<ComponentClipCharacter *>(library_->GetCharacters()[index].get());
    }

    // A component under the scene, bound to a character of the movie's library.
    Component *Attached(const char16_t *name, int id, bool smart = false, bool independent = false)
    {
        // The flags are set before the binding because the clip is made during the binding call,
        // and a character takes both flags when it makes a clip. The scene owns the component from
        // Attach on; after a Detach it is the caller's to delete. EXPECT is used since ASSERT
        // cannot return from a function that has a result.
        auto *component = new Component;
        component->SetInstanceName(name);
        component->SetSmartComponent(smart);
        component->SetIndependentNamespace(independent);
        EXPECT_TRUE(scene->Attach(component));
        // Attached, the lookup has a movie and the clip is made at once.
        component->SetComponentClipCharacter(Bstrlib::BString(u"pages"), id);
        return component;
    }

    // Stands for one frame of the scene. Tests call it before they look at display lists, world
    // transforms, mouse listeners or the effects of scripts.
    void Update()
    {
        UpdateContext context;
        scene->Update(context);
    }

    // Declared first and therefore destroyed last, after the movie and the document that were read
    // from it.
    MovieDocumentFolder folder;
    boost::intrusive_ptr<tavra::Movie> movie;
    tavra::BinaryDeserializer document;
    IDeserializerNode::Ptr root;
    tavra::Library *library_ = nullptr;
    tavra::Scene *scene = nullptr;
};

TEST_F(ComponentTest, ACharacterKeepsItsContentAndMakesUnattachedClipsFromIt)
{
    ComponentClipCharacter *card = CharacterAt(0);
    EXPECT_TRUE(card->TypeOf(u"ComponentClipCharacter"));
    EXPECT_EQ(Narrow(card->GetName()), "Card");
    EXPECT_EQ(card->GetMovie(), movie.get());
    ASSERT_TRUE(card->GetObjectNode());

    // The arguments are the smart flag and then the independent name space flag, as the checks
    // below show. The caller owns the clip, which has no parent yet.
    std::unique_ptr<ComponentClip> clip(card->CreateInstance(true, false));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->TypeOf(u"ComponentClip"));
    EXPECT_TRUE(clip->TypeOf(u"MovieClip"));
    EXPECT_EQ(std::u16string_view(clip->GetTypeName()), u"ComponentClip");
    EXPECT_TRUE(clip->IsSmartComponent());
    EXPECT_FALSE(clip->HasIndependentNamespace());
    EXPECT_EQ(clip->GetCharacterMovie(), movie.get());
    EXPECT_EQ(clip->GetParent(), nullptr);
    ASSERT_EQ(clip->GetNodes().size(), 1u);
    EXPECT_EQ(Narrow(clip->GetNodes()[0]->GetInstanceName()), "face");
    EXPECT_EQ(clip->GetInitialPlayState(), 0);

    // A second clip is a separate copy of the content.
    std::unique_ptr<ComponentClip> other(card->CreateInstance(false, false));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->GetNodes()[0], clip->GetNodes()[0]);
}

TEST_F(ComponentTest, ACharacterWithoutContentFailsToLoadAndMakesNoClip)
{
    IDeserializerNode::List holders;
    IDeserializerNode::Ptr holderList;
    ASSERT_TRUE(root->GetChild(NameHash(u"Holders"), holderList));
    ASSERT_TRUE(holderList->GetChildren(NameHash(u"Holder"), holders));
    boost::intrusive_ptr<ComponentClipCharacter> empty(new ComponentClipCharacter);
    // Holder 1 has no "Object" child, so the load fails. The character object itself remains
    // usable: asked for a clip, it returns null, and the trace names the missing member.
    EXPECT_FALSE(empty->Load(holders[1], movie.get()));
    EXPECT_EQ(empty->CreateInstance(false, false), nullptr);
    EXPECT_TRUE(Traced(u"m_object"));
}

TEST_F(ComponentTest, AttachingMakesTheClipBeneathTheComponentInsideItsTransform)
{
    auto *component = new Component;
    component->SetInstanceName(u"card");
    // Binding by pointer needs no library lookup, so it works before the component has a movie.
    // The clip still waits for the attachment.
    component->SetComponentClipCharacter(CharacterAt(0));
    EXPECT_EQ(component->PeekComponentClip(), nullptr) << "made at attachment";
    component->GetPosition() = Vector3(fixed::FromInt(10), fixed::FromInt(4), fixed());
    component->GetOpacity() = fixed::FromInt(50);
    auto *outside = new tavra::Group;
    outside->SetInstanceName(u"outside");
    // Goes among the component's own children and not into the content clip. The two groups are
    // listed, updated and drawn by different owners, which the checks below tell apart.
    component->Attach(outside);
    ASSERT_TRUE(scene->Attach(component));

    MovieClip *clip = component->PeekComponentClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetParent(), component);
    EXPECT_EQ(clip->GetMovie(), movie.get());
    EXPECT_EQ(clip->GetMovieClip(), clip);
    EXPECT_EQ(component->GetComponentClip(), clip);
    EXPECT_EQ(component->GetCharacter(), CharacterAt(0));
    EXPECT_EQ(component->GetMovieClip(), scene);

    std::vector<std::string> log;
    auto *mark = new Recording(u"mark", &log);
    ASSERT_TRUE(clip->Attach(mark));
    Update();
    // The scene's list takes the component and its own child but none of the clip's nodes; those
    // stay in the clip's list. Were they in both, they would be drawn twice.
    EXPECT_EQ(Names(*scene->GetDisplayList()), (std::vector<std::string>{"card", "outside"}));
    EXPECT_EQ(Names(*clip->GetDisplayList()), (std::vector<std::string>{"face", "mark"}));
    Node *face = clip->GetNodes()[0];
    // Column 3 of the matrix holds the translation, with x in row 0 and y in row 1. The face has
    // no offset of its own, so the component's 10 and 4 arrive unchanged.
    EXPECT_EQ(face->GetWorldTransform().Get(0, 3), fixed::FromInt(10));
    EXPECT_EQ(face->GetWorldTransform().Get(1, 3), fixed::FromInt(4));
    // Opacity is set as a percentage but rendered as a fraction: 50 becomes one half, which is raw
    // 0x8000 with 16 fraction bits.
    EXPECT_EQ(face->GetRenderOpacity(), fixed::FromRaw(0x8000));

    // Drawing the component draws its clip; the scene draws "outside" itself.
    scene->Render(nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"render mark"});
    EXPECT_TRUE(std::find(movie->GetMouseListeners().begin(), movie->GetMouseListeners().end(), component) ==
                movie->GetMouseListeners().end());
}

// The order of one update: the content clip with the component's context, then
// onUpdate, then the component's own children. A handler sees this frame's content
// from the first frame on, never the one before.
TEST_F(ComponentTest, OnUpdateSeesTheContentAlreadyUpdatedAndTheChildrenNotYet)
{
    Component *component = Attached(u"card", 1);
    component->GetPosition() = Vector3(fixed::FromInt(7), fixed(), fixed());
    auto *outside = new tavra::Group;
    outside->SetInstanceName(u"outside");
    component->Attach(outside);

    struct Seen {
        Component *component;
        tavra::Group *outside;
        std::vector<std::string> events;
    } seen{component, outside, {}};
    // The unary plus turns the lambda into a plain function pointer. It can capture nothing, so
    // all it needs travels through the Seen pointer, and that struct has to outlive the updates.
    component->onUpdate.Connect(&seen, +[](Seen *s, lodrin::SwigScriptObject) {
        MovieClip *clip = s->component->PeekComponentClip();
        Node *face = clip->GetNodes()[0];
        const std::vector<std::string> content = Names(*clip->GetDisplayList());
        s->events.push_back("content " + (content.empty() ? std::string("none") : content.front()) + " at x " +
                            std::to_string(face->GetWorldTransform().Get(0, 3).ToInt()) + ", outside " +
                            (s->outside->IsLoaded() ? "loaded" : "not loaded"));
    });
    Update();
    // One event after one update: the content is already listed and carries x 7 from the
    // component, while the component's own child has not had its first update.
    ASSERT_EQ(seen.events, std::vector<std::string>{"content face at x 7, outside not loaded"});
    EXPECT_TRUE(outside->IsLoaded());

    // A move shows in the content that the next handler sees, in the same frame.
    component->GetPosition() = Vector3(fixed::FromInt(30), fixed(), fixed());
    Update();
    EXPECT_EQ(seen.events.back(), "content face at x 30, outside loaded");
}

TEST_F(ComponentTest, AnUnboundComponentIsReportedAndWorksOnWithoutContent)
{
    auto *component = new Component;
    // GetComponentClip tries to provide a clip and leaves a trace when no character is bound;
    // PeekComponentClip only looks and makes nothing.
    EXPECT_EQ(component->GetComponentClip(), nullptr);
    EXPECT_TRUE(Traced(u"m_ComponentClip.IsInitialized()"));
    EXPECT_EQ(component->GetCharacter(), nullptr);
    EXPECT_FALSE(component->GetComponentClipLUA().object);
    ASSERT_TRUE(scene->Attach(component));
    Update();
    component->PlayAll();
    component->Play();
    EXPECT_FALSE(component->AcceptsFocus());
    scene->Render(nullptr);
    EXPECT_EQ(component->PeekComponentClip(), nullptr);
}

TEST_F(ComponentTest, RebindingReplacesTheClipAndAMissKeepsTheCharacter)
{
    Component *component = Attached(u"card", 1);
    MovieClip *first = component->PeekComponentClip();
    ASSERT_NE(first, nullptr);
    Node *face = first->GetNodes()[0];
    bool pressed = false;
    // The handler is there to get the face into the movie's mouse listeners at the next update.
    // Without it, the later check that the face has left the list would prove nothing.
    face->onPress.Connect(&pressed, +[](bool *seen, lodrin::SwigScriptObject, out_param<bool>) { *seen = true; });
    Update();
    const auto &listeners = movie->GetMouseListeners();
    ASSERT_NE(std::find(listeners.begin(), listeners.end(), face), listeners.end());

    // No character 77: the card stays and its clip is made again, attached at once.
    EXPECT_TRUE(component->SetComponentClipCharacter(Bstrlib::BString(u"pages"), 77));
    EXPECT_EQ(component->GetCharacter(), CharacterAt(0));
    MovieClip *second = component->PeekComponentClip();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetParent(), component);
    EXPECT_EQ(std::find(listeners.begin(), listeners.end(), face), listeners.end())
        << "the old clip's nodes left the movie before they were deleted";

    // By name from the owning clip's library, and by pointer.
    EXPECT_TRUE(component->SetComponentClipCharacter(Bstrlib::BString(u"Badge")));
    EXPECT_EQ(component->GetCharacter(), CharacterAt(1));
    ASSERT_NE(component->PeekComponentClip(), nullptr);
    EXPECT_EQ(Narrow(component->PeekComponentClip()->GetNodes()[0]->GetInstanceName()), "dot");
    // Taken while "Badge" is bound, so the component contributes nothing to this count. Binding
    // "Card" adds exactly one, and unbinding it at the end must bring the count back to this
    // number.
    const int before = CharacterAt(0)->GetRefCount();
    EXPECT_TRUE(component->SetComponentClipCharacter(CharacterAt(0)));
    EXPECT_EQ(component->GetCharacter(), CharacterAt(0));
    EXPECT_EQ(CharacterAt(0)->GetRefCount(), before + 1);
    EXPECT_EQ(Narrow(component->PeekComponentClip()->GetNodes()[0]->GetInstanceName()), "face");
    // A failed lookup keeps even a character given directly; an empty name unbinds.
    EXPECT_TRUE(component->SetComponentClipCharacter(Bstrlib::BString(u"Nothing")));
    EXPECT_EQ(component->GetCharacter(), CharacterAt(0));
    EXPECT_TRUE(component->SetComponentClipCharacter(Bstrlib::BString(u"")));
    EXPECT_FALSE(component->IsCharacterBound());
    EXPECT_EQ(component->PeekComponentClip(), nullptr);
    EXPECT_EQ(CharacterAt(0)->GetRefCount(), before);
    // An attached component that has lost its binding must still get through an update.
    Update();
}

TEST_F(ComponentTest, RebindingADetachedComponentOnlyDropsTheClip)
{
    Component component;
    component.SetComponentClipCharacter(CharacterAt(0));
    // Asking for the clip makes it even without an attachment; it then has no parent.
    MovieClip *made = component.GetComponentClip();
    ASSERT_NE(made, nullptr) << "made on demand";
    EXPECT_EQ(made->GetParent(), nullptr);
    component.SetComponentClipCharacter(CharacterAt(1));
    // An attached component gets its new clip at once, a detached one only loses the old clip and
    // makes the next when asked or attached.
    EXPECT_EQ(component.PeekComponentClip(), nullptr);
    EXPECT_EQ(component.GetCharacter(), CharacterAt(1));
    // Detached, a component has no movie to look libraries up in: the binding stays.
    component.SetComponentClipCharacter(Bstrlib::BString(u"pages"), 1);
    EXPECT_EQ(component.GetCharacter(), CharacterAt(1));
    const int before = CharacterAt(1)->GetRefCount();
    // The cast selects the overload that takes a character. Null unbinds and gives back the
    // component's one reference, hence the count of before - 1.
    component.SetComponentClipCharacter(static_cast<ComponentClipCharacter *>(nullptr));
    EXPECT_FALSE(component.IsCharacterBound());
    EXPECT_EQ(CharacterAt(1)->GetRefCount(), before - 1);
}

TEST_F(ComponentTest, DetachingKeepsTheClipForTheNextAttachment)
{
    Component *component = Attached(u"card", 1);
    MovieClip *clip = component->PeekComponentClip();
    Node *face = clip->GetNodes()[0];
    // Nodes of the clip detach through the component.
    EXPECT_TRUE(component->Detach(face));
    EXPECT_TRUE(clip->GetNodes().empty());
    delete face;
    tavra::Group stranger;
    // A node that is neither a child nor part of the content is refused, and nothing changes.
    EXPECT_FALSE(component->Detach(&stranger));

    ASSERT_TRUE(scene->Detach(component));
    // Detaching only unhooks the clip from its parent. The same object is hooked in again at the
    // next attachment, so state kept in it carries over.
    EXPECT_EQ(component->PeekComponentClip(), clip);
    EXPECT_EQ(clip->GetParent(), nullptr);
    ASSERT_TRUE(scene->Attach(component));
    EXPECT_EQ(component->PeekComponentClip(), clip);
    EXPECT_EQ(clip->GetParent(), component);
}

TEST_F(ComponentTest, PlayReachesTheClipAndPlayAllTheChildNodesToo)
{
    Component *component = Attached(u"card", 1);
    std::vector<std::string> log;
    component->Attach(new Recording(u"child", &log));
    auto *inner = new Recording(u"inner", &log);
    MovieClip *clip = component->PeekComponentClip();
    clip->Attach(inner);
    Update();
    EXPECT_FALSE(clip->GetPlaying()) << "the character's clip starts stopped";

    component->Play();
    EXPECT_TRUE(clip->GetPlaying());
    // Play moves only the clip's own playhead; the nodes inside it and the component's children
    // hear nothing. The "All" calls below reach both.
    EXPECT_TRUE(log.empty());
    component->Stop();
    EXPECT_FALSE(clip->GetPlaying());

    component->PlayAll();
    EXPECT_TRUE(clip->GetPlaying());
    // The content comes before the component's own children, the same order as in an update.
    EXPECT_EQ(log, (std::vector<std::string>{"play inner", "play child"}));
    log.clear();
    component->StopAll();
    EXPECT_FALSE(clip->GetPlaying());
    EXPECT_EQ(log, (std::vector<std::string>{"stop inner", "stop child"}));
    log.clear();
    component->SetFrameAll(4);
    EXPECT_EQ(clip->GetCurrentFrame(), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"frame 4 inner", "frame 4 child"}));
}

TEST_F(ComponentTest, FocusPassesIntoTheContentAndIsTheComponentsFromAbove)
{
    Component *component = Attached(u"card", 1);
    Update();
    EXPECT_FALSE(component->GetFocusable());
    // The component is not focusable itself. It accepts because its clip's default focus names
    // "face", which the document makes focusable.
    EXPECT_TRUE(component->AcceptsFocus()) << "through the clip's default focus";
    ASSERT_TRUE(component->Focus());
    Node *face = component->PeekComponentClip()->GetNodes()[0];
    // The selection holds the innermost node, while the scene remembers its direct child on the
    // way there, the component.
    EXPECT_EQ(movie->GetSelection()->GetFocus(), face);
    EXPECT_EQ(scene->GetFocusChild(), component);
}

TEST_F(ComponentTest, ScriptStatesAndNameSpacesFollowTheFlags)
{
    // Each row gives the two flags and what must follow from them. A smart component has a name
    // space of its own even with the independent flag off; an independent one still shares the
    // page's state.
    struct Case {
        const char16_t *name;
        bool smart;
        bool independent;
        bool ownState;
        bool ownNameSpace;
    } const cases[] = {
        {u"plain", false, false, false, false},
        {u"named", false, true, false, true},
        {u"smart", true, false, true, true},
    };
    std::vector<lua_State *> announced;
    movie->OnConnectExternalLuaBindings.Connect(&announced,
                                                +[](std::vector<lua_State *> *seen, lua_State *L) { seen->push_back(L); });
    lua_State *pageState = scene->GetLuaState();
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        announced.clear();
        // The page's state is shared by all rounds. The "plain" round leaves "ran" in it, which
        // would break the "nil" expected in the "smart" round.
        luaL_dostring(pageState, "card_script = nil");
        Component *component = Attached(c.name, 1, c.smart, c.independent);
        Update();
        auto *clip = static_cast<ComponentClip *>(component->PeekComponentClip());
        ASSERT_NE(clip, nullptr);
        Node *face = clip->GetNodes()[0];
        EXPECT_EQ(clip->GetLuaState() != nullptr, c.ownState);
        EXPECT_EQ(face->GetLUAState() != pageState, c.ownState);
        EXPECT_EQ(clip->GetNamespace() != scene->GetNamespace(), c.ownNameSpace);
        EXPECT_EQ(announced.size(), c.ownState ? 1u : 0u) << "the character's movie announces the new state";

        // Globals set inside a smart component are not seen by the page around it.
        EXPECT_EQ(Eval(face->GetLUAState(), "card_script"), "ran");
        EXPECT_EQ(Eval(pageState, "card_script"), c.ownState ? "nil" : "ran");
        tavra::Asset *found = nullptr;
        // The page can find "face" by name only while the component shares the page's name space,
        // so this holds for "plain" alone.
        EXPECT_EQ(scene->GetNamespace()->FindName(u"face", &found), !c.ownNameSpace);
        // Taking the component out also takes "face" out of the page's name space; otherwise the
        // one from "plain" would still be found in the next round.
        ASSERT_TRUE(scene->Detach(component));
        delete component;
    }
}

TEST_F(ComponentTest, AClipReadsTheLibraryOfItsCharactersMovie)
{
    boost::intrusive_ptr<tavra::Movie> other(new tavra::Movie);
    // This movie is never loaded from a document, so its library has to be created by hand before
    // a clip can read it.
    ASSERT_TRUE(other->GetLibraryManager()->InitializeNewLocalLibrary(other.get()));
    std::vector<lua_State *> hostAnnounced, otherAnnounced;
    auto note = +[](std::vector<lua_State *> *seen, lua_State *L) { seen->push_back(L); };
    movie->OnConnectExternalLuaBindings.Connect(&hostAnnounced, note);
    other->OnConnectExternalLuaBindings.Connect(&otherAnnounced, note);

    auto *clip = new ComponentClip(other.get(), true, false);
    EXPECT_EQ(clip->GetLibrary(), other->GetLibrary());
    EXPECT_NE(clip->GetLibrary(), library_);
    auto *component = new Component;
    ASSERT_TRUE(scene->Attach(component));
    // Filled in by hand, since the clip is attached directly and not made by the component. The
    // host's movie, state and name space go in, so whatever comes from the other movie can only
    // come through the clip's character movie. The component does not own this clip, so the test
    // detaches and deletes it.
    tavra::ObjectContext context;
    context.parent = component;
    context.movie = movie.get();
    context.clip = scene;
    context.state = scene->GetLuaState();
    context.nameSpace = scene->GetNamespace();
    ASSERT_TRUE(clip->OnAttached(context));
    EXPECT_NE(clip->GetLuaState(), nullptr);
    // The new state is announced by the movie the character belongs to, and the host stays silent,
    // so the bindings connected there are the ones that see it.
    EXPECT_TRUE(hostAnnounced.empty());
    EXPECT_EQ(otherAnnounced, std::vector<lua_State *>{clip->GetLuaState()});
    clip->OnDetached();
    delete clip;
}

TEST_F(ComponentTest, LoadsFromDocumentNodes)
{
    IDeserializerNode::Ptr holderList;
    IDeserializerNode::List holders;
    ASSERT_TRUE(root->GetChild(NameHash(u"Holders"), holderList));
    ASSERT_TRUE(holderList->GetChildren(NameHash(u"Holder"), holders));
    ASSERT_EQ(holders.size(), 3u);

    Component loaded;
    ASSERT_TRUE(loaded.Load(holders[0], movie.get()));
    // The reference holds id 2, which is "Badge" at index 1.
    EXPECT_EQ(loaded.GetCharacter(), CharacterAt(1));
    EXPECT_TRUE(loaded.GetSmartComponent());
    EXPECT_EQ(Narrow(loaded.GetInstanceName()), "loaded");
    EXPECT_EQ(loaded.PeekComponentClip(), nullptr) << "made at attachment";
    Component bare;
    EXPECT_FALSE(bare.Load(holders[1], movie.get()));
    EXPECT_FALSE(bare.Load(holders[2], movie.get())) << "no \"Value\"";

    // Through the platform, as a scene's child.
    IDeserializerNode::Ptr sheet;
    ASSERT_TRUE(root->GetChild(NameHash(u"Sheet"), sheet));
    MovieClip clip;
    ASSERT_TRUE(clip.Load(sheet, movie.get()));
    ASSERT_EQ(clip.GetNodes().size(), 1u);
    Node *panel = clip.GetNodes()[0];
    ASSERT_TRUE(panel->TypeOf(u"Component"));
    EXPECT_EQ(std::u16string_view(panel->GetTypeName()), u"Component");
    // The panel's reference holds id 1, so it resolves to "Card" at index 0.
    EXPECT_EQ(static_cast<Component *>(panel)->GetCharacter(), CharacterAt(0));
}

TEST_F(ComponentTest, ACopyStartsBlank)
{
    Component original;
    original.SetSmartComponent(true);
    original.SetComponentClipCharacter(CharacterAt(0));
    ASSERT_NE(original.GetComponentClip(), nullptr);
    // The copy is taken after the original has a flag, a binding and a clip, so each of the three
    // would show if copying carried it over.
    const Component copy(original);
    EXPECT_FALSE(copy.GetSmartComponent());
    EXPECT_FALSE(copy.IsCharacterBound());
    EXPECT_EQ(copy.PeekComponentClip(), nullptr);
}

TEST_F(ComponentTest, ScriptsReachTheClipAndRebindByName)
{
    // The instance name becomes the global through which the page's scripts reach the component.
    // With both flags off, names in its content land in the page as well.
    Attached(u"card", 1);
    lua_State *L = scene->GetLuaState();
    EXPECT_EQ(Eval(L, "swig_type(card)"), "tavra::Component *");
    EXPECT_EQ(Eval(L, "swig_type(card:GetComponentClip())"), "tavra::ComponentClip *");
    EXPECT_EQ(Eval(L, "(function() card:stop() return card:GetComponentClip():GetPlaying() end)()"), "false");
    EXPECT_EQ(Eval(L, "(function() card:play() return card:GetComponentClip():GetPlaying() end)()"), "true");
    EXPECT_EQ(Eval(L, "card:SetComponentClipCharacter('Badge')"), "true");
    // "dot" belongs to "Badge", so finding it shows that the rebinding in the line before made the
    // new clip and entered its nodes in the page's name space at once, without an update.
    EXPECT_EQ(Eval(L, "swig_type(dot)"), "tavra::Group *");
}

} // namespace
