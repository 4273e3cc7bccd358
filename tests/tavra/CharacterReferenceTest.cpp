// Binding references to library characters by library name and ID or name,
// from documents and from a clip's own library.
#include "tavra/include/CharacterReference.h"

#include "tavra/include/BaseCharacter.h"
#include "tavra/include/Debug.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Platform.h"
#include "tavra/include/Scene.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

using testsupport::MovieDocumentFolder;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::MovieDocumentWriter;
using tavra::IDeserializerNode;

namespace {

using testsupport::Property;
using testsupport::CollectTrace;
using testsupport::Traced;
using testsupport::g_traces;




// The constructor adds the class's own type name because binding checks the found character with
// TypeOf(TCharacter::GetType()). PlainCharacter adds no such name, which is what makes it fail the
// same check.
class PanelCharacter : public tavra::BaseCharacter {
public:
    PanelCharacter() { AddType(GetType()); }
    static const char16_t *GetType() noexcept { return u"PanelCharacter"; }
};

// A character of another kind.
class PlainCharacter : public tavra::BaseCharacter {};


// Puts the kind in the node's "Type" value but the ID and name in property children. The kind has
// to match a name given to RegisterCharacterPlugin in SetUp.
MovieDocumentNode Character(const std::u16string &type, int id, const std::u16string &name)
{
    return std::move(MovieDocumentNode(u"Character")
                         .Value(u"Type", type)
                         .Child(Property(u"LibraryID", id))
                         .Child(Property(u"Name", name)));
}

// Wraps the reference in a Holder node, because CharacterReference::Load is handed the parent and
// looks for the CharacterReference child inside it.
MovieDocumentNode ReferenceHolder(const std::u16string &libraryName, int id)
{
    return std::move(MovieDocumentNode(u"Holder").Child(
        std::move(MovieDocumentNode(u"CharacterReference").Value(u"LibraryName", libraryName).Value(u"Value", id))));
}

class CharacterReferenceTest : public ::testing::Test {
protected:
    // The order matters: traces are hooked first, the document is written before the movie loads
    // it, and the test kinds are registered on the loaded movie's platform before the library is
    // read a second time. A failed ASSERT here ends the setup and skips the test body.
    void SetUp() override
    {
        g_traces.clear();
        tavra::Debug::OnTrace.Connect(&CollectTrace);
        boost::intrusive_ptr<tavra::Movie> probe(new tavra::Movie);
        ASSERT_NE(tavra::LibraryManager::Of(probe.get()), nullptr) << "movies keep a library manager";

        // The tests rely on these entries: index 0 is ID 1 "Panel", ID 2 is the one character of
        // the wrong kind, and ID 3 "Other" gives a second valid target to tell a new binding from
        // an old one.
        MovieDocumentNode library(u"Library");
        library.Child(Character(u"PanelCharacter", 1, u"Panel"))
            .Child(Character(u"PlainCharacter", 2, u"Plain"))
            .Child(Character(u"PanelCharacter", 3, u"Other"));
        // The first holder names an existing character, ID 3. The second asks for ID 77, which no
        // character has, so loading it exercises a miss.
        MovieDocumentNode movieNode(u"Movie");
        movieNode.Child(Property(u"Platform", std::u16string(u"GLESPlatform")))
            .Child(std::move(MovieDocumentNode(u"LibraryManager").Child(std::move(library))))
            .Child(std::move(MovieDocumentNode(u"Scene").Child(Property(u"Instance Name", std::u16string(u"s")))))
            .Child(ReferenceHolder(u"Pages", 3))
            .Child(ReferenceHolder(u"pages", 77));
        MovieDocumentWriter::WriteFile(folder.HostPath("Pages.tavra"), MovieDocumentWriter::Write(movieNode));
        const std::u16string path = folder.EnginePath(u"Pages.tavra");

        movie = new tavra::Movie;
        ASSERT_TRUE(movie->Load(path.c_str(), u"en-US"));
        // The platform learns the test kinds only now, so the library is read again.
        movie->GetPlatform()->RegisterCharacterPlugin(
            new tavra::CharacterPlugin<PanelCharacter>(u"PanelCharacter", Bstrlib::BString(u"")));
        movie->GetPlatform()->RegisterCharacterPlugin(
            new tavra::CharacterPlugin<PlainCharacter>(u"PlainCharacter", Bstrlib::BString(u"")));
        // The document is parsed again apart from the movie, which gives the fixture nodes it can
        // pass to Load itself; root is kept for the tests that read the holders.
        ASSERT_TRUE(document.Load(path.c_str()));
        ASSERT_TRUE(document.GetChild(NameHash(u"Movie"), root));
        IDeserializerNode::Ptr manager;
        ASSERT_TRUE(root->GetChild(NameHash(u"LibraryManager"), manager));
        // A borrowed pointer, obtained through the movie; the fixture never deletes it.
        library_ = tavra::LibraryManager::Of(movie.get())->GetLibrary(movie.get(), false);
        ASSERT_NE(library_, nullptr);
        ASSERT_TRUE(library_->Load(manager, movie.get()));
        // Exactly three after the second read, so a repeated load leaves no duplicates and index 0
        // is still "Panel".
        ASSERT_EQ(library_->GetCharacters().size(), 3u);
    }
    // OnTrace is shared by the whole program, so the handler would otherwise stay connected into
    // later tests.
    void TearDown() override { tavra::Debug::OnTrace.Disconnect(&CollectTrace); }

    // Asks IsInitialized() first, since Get() on an unbound reference returns null and leaves a
    // trace.
    std::u16string NameOf(const tavra::CharacterReference<PanelCharacter> &reference)
    {
        return reference.IsInitialized() ? std::u16string(reference.Get()->GetName().view()) : u"(unbound)";
    }

    // Members are destroyed in reverse order: the root node goes before its document, and the
    // folder goes last.
    MovieDocumentFolder folder;
    boost::intrusive_ptr<tavra::Movie> movie;
    tavra::BinaryDeserializer document;
    IDeserializerNode::Ptr root;
    tavra::Library *library_ = nullptr;
};

TEST_F(CharacterReferenceTest, BindsByIdAndCountsTheCharacter)
{
    tavra::CharacterReference<PanelCharacter> reference;
    EXPECT_FALSE(reference.IsInitialized());
    // Reading an unbound reference gives null and also records the failed IsInitialized()
    // condition, checked next.
    EXPECT_EQ(reference.Get(), nullptr);
    EXPECT_TRUE(Traced(u"IsInitialized()"));

    tavra::BaseCharacter *panel = library_->GetCharacters()[0].get();
    // Counts are compared with this starting value, because the library holds references of its
    // own.
    const int before = panel->GetRefCount();
    // The library is found although the name differs in case and carries the file extension.
    ASSERT_TRUE(reference.Set(movie.get(), u"PAGES.tavra", 1));
    EXPECT_EQ(reference.Get(), panel);
    EXPECT_EQ(panel->GetRefCount(), before + 1);
    {
        // A copy takes its own count, so the total goes from before + 1 to before + 2 and falls
        // back when the scope ends.
        const tavra::CharacterReference<PanelCharacter> copy(reference);
        EXPECT_EQ(panel->GetRefCount(), before + 2);
    }
    EXPECT_EQ(panel->GetRefCount(), before + 1);

    // Misses keep the binding; an empty library name or a negative ID unbinds.
    EXPECT_FALSE(reference.Set(movie.get(), u"pages", 42));
    EXPECT_FALSE(reference.Set(movie.get(), u"nolibrary", 3));
    EXPECT_EQ(NameOf(reference), u"Panel");
    // Unbinding returns false just as a miss does, so the result alone can't tell them apart;
    // IsInitialized() can.
    EXPECT_FALSE(reference.Set(movie.get(), u"pages", -1));
    EXPECT_FALSE(reference.IsInitialized());
    EXPECT_EQ(panel->GetRefCount(), before);
    // Binds again first, so that the empty library name below has a binding to clear.
    ASSERT_TRUE(reference.Set(movie.get(), u"pages", 3));
    EXPECT_FALSE(reference.Set(movie.get(), u"", 3));
    EXPECT_FALSE(reference.IsInitialized());
}

TEST_F(CharacterReferenceTest, BindsByExactName)
{
    tavra::CharacterReference<PanelCharacter> reference;
    ASSERT_TRUE(reference.Set(movie.get(), u"pages", Bstrlib::BString(u"Other")));
    EXPECT_EQ(NameOf(reference), u"Other");
    // Character names are compared with case, unlike library names: "other" misses "Other" and the
    // earlier binding stays.
    EXPECT_FALSE(reference.Set(movie.get(), u"pages", Bstrlib::BString(u"other")));
    EXPECT_EQ(NameOf(reference), u"Other");
    EXPECT_FALSE(reference.Set(movie.get(), u"pages", Bstrlib::BString(u"")));
    EXPECT_FALSE(reference.IsInitialized());
}

TEST_F(CharacterReferenceTest, RefusesACharacterOfAnotherKind)
{
    tavra::CharacterReference<PanelCharacter> reference;
    ASSERT_TRUE(reference.Set(movie.get(), u"pages", 1));
    // ID 2 exists but is a PlainCharacter, so the lookup succeeds and the type check refuses it,
    // leaving a trace and the binding to "Panel".
    EXPECT_FALSE(reference.Set(movie.get(), u"pages", 2));
    EXPECT_TRUE(Traced(u"spCharacter->TypeOf(TCharacter::GetType())"));
    EXPECT_EQ(NameOf(reference), u"Panel");
}

TEST_F(CharacterReferenceTest, BindsFromAClipsOwnLibrary)
{
    tavra::Scene *scene = movie->GetActiveScene();
    ASSERT_NE(scene, nullptr);
    // The scene answers with the very library filled in SetUp, which is why no library name is
    // needed below.
    EXPECT_EQ(scene->GetLibrary(), library_);
    tavra::CharacterReference<PanelCharacter> reference;
    ASSERT_TRUE(reference.Set(scene, Bstrlib::BString(u"Panel")));
    EXPECT_EQ(NameOf(reference), u"Panel");
    EXPECT_FALSE(reference.Set(scene, Bstrlib::BString(u"")));
    EXPECT_FALSE(reference.IsInitialized());
}

TEST_F(CharacterReferenceTest, LoadsFromADocumentNode)
{
    IDeserializerNode::List holders;
    ASSERT_TRUE(root->GetChildren(NameHash(u"Holder"), holders));
    ASSERT_EQ(holders.size(), 2u);
    tavra::CharacterReference<PanelCharacter> reference;
    EXPECT_TRUE(reference.Load(holders[0], movie.get()));
    EXPECT_EQ(NameOf(reference), u"Other");
    // Found nothing, still a successful load.
    EXPECT_TRUE(reference.Load(holders[1], movie.get()));
    EXPECT_EQ(NameOf(reference), u"Other");
    // The movie node has holders but no CharacterReference directly beneath it, and that makes the
    // load itself fail.
    EXPECT_FALSE(reference.Load(root, movie.get()));
}

} // namespace
