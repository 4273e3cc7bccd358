// Libraries of characters and the library manager: loading from documents,
// lookups, names, and the counting of referenced libraries.
#include "tavra/include/BaseCharacter.h"
#include "tavra/include/Debug.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Platform.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using testsupport::MovieDocumentFolder;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::MovieDocumentWriter;
using tavra::CharacterPtr;
using tavra::IDeserializerNode;
using tavra::Library;
using tavra::LibraryManager;

namespace {

using testsupport::Property;
using testsupport::CollectTrace;
using testsupport::Traced;
using testsupport::g_traces;




// Copies the engine string into a standard one, so it can be compared with literals and stored in
// vectors.
std::u16string S(const Bstrlib::BString &text)
{
    return std::u16string(text.view());
}

// Loads like the component characters: the "Object" child is required.
class TestCharacter : public tavra::BaseCharacter {
public:
    // Adds this type's name to those the base class holds, so TypeOf still answers true for
    // BaseCharacter.
    TestCharacter() { AddType(GetType()); }
    static const char16_t *GetType() noexcept { return u"TestCharacter"; }

    // The answer depends on the Object child alone, which gives the tests a simple way to make a
    // known character fail to load.
    bool Load(IDeserializerNode::Ptr &node, tavra::Movie *movie) override
    {
        BaseCharacter::Load(node, movie);
        IDeserializerNode::Ptr object;
        return node->GetChild(NameHash(u"Object"), object) && object;
    }
};


// Type is a value on the node itself, while the id and name are Property children. Passing false
// for withObject yields a character whose type is known but whose Load fails.
MovieDocumentNode Character(const std::u16string &type, int id, const std::u16string &name, bool withObject = true)
{
    MovieDocumentNode node(u"Character");
    node.Value(u"Type", type).Child(Property(u"LibraryID", id)).Child(Property(u"Name", name));
    if (withObject)
        node.Child(MovieDocumentNode(u"Object"));
    return node;
}

MovieDocumentNode Reference(const std::u16string &path)
{
    return std::move(MovieDocumentNode(u"LibraryReference").Value(u"Path", path));
}

// A movie node whose manager holds the given library and references.
MovieDocumentNode MovieWith(std::vector<MovieDocumentNode> characters, std::vector<MovieDocumentNode> references = {})
{
    // The library sits inside the manager node, and references are its siblings there, not its
    // children. Loading a library therefore starts from the manager node, and loading a manager
    // from the movie node.
    MovieDocumentNode library(u"Library");
    for (MovieDocumentNode &character : characters)
        library.Child(std::move(character));
    MovieDocumentNode manager(u"LibraryManager");
    manager.Child(std::move(library));
    for (MovieDocumentNode &reference : references)
        manager.Child(std::move(reference));
    MovieDocumentNode movie(u"Movie");
    movie.Child(Property(u"Platform", std::u16string(u"GLESPlatform")));
    movie.Child(std::move(manager));
    return movie;
}

// Gives each test an empty trace list, a temporary folder and room for one open movie with its
// document. The manager tests derive from it and use the same helpers.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_traces.clear();
        tavra::Debug::OnTrace.Connect(&CollectTrace);
    }
    void TearDown() override { tavra::Debug::OnTrace.Disconnect(&CollectTrace); }

    // file may name a subfolder ("lib\\x.tavra").
    std::u16string Write(const std::u16string &file, const MovieDocumentNode &root)
    {
        // Characters are narrowed one by one, so file names must be ASCII. The backslashes of
        // engine paths become slashes so that the host sees a subfolder.
        std::string relative(file.begin(), file.end());
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path host(folder.HostPath(relative));
        // The subfolder has to exist before the file is written, since opening a file for writing
        // does not create directories.
        std::filesystem::create_directories(host.parent_path());
        MovieDocumentWriter::WriteFile(host.string(), MovieDocumentWriter::Write(root));
        return folder.EnginePath(file);
    }

    // A movie (properties and platform only) whose platform knows TestCharacter,
    // and its document's "Movie" node.
    IDeserializerNode::Ptr Open(const std::u16string &file, const MovieDocumentNode &root)
    {
        const std::u16string path = Write(file, root);
        movie = new tavra::Movie;
        EXPECT_TRUE(movie->Load(path.c_str(), u"en-US", true));
        // Without a platform there is nowhere to register the test character, so a null node is
        // returned and the caller's assertion ends the test.
        if (!movie->GetPlatform())
            return nullptr;
        // Registration must come before a test loads its library. Unknown types are skipped
        // without an error, so a late registration would leave the library empty instead of
        // failing.
        movie->GetPlatform()->RegisterCharacterPlugin(
            new tavra::CharacterPlugin<TestCharacter>(u"TestCharacter", Bstrlib::BString(u"")));
        // The file is read a second time to get at its raw nodes. Keeping the document in the
        // fixture lets it live through the test, and another Open replaces it.
        document = std::make_unique<tavra::BinaryDeserializer>();
        IDeserializerNode::Ptr node;
        EXPECT_TRUE(document->Load(path.c_str()));
        EXPECT_TRUE(document->GetChild(NameHash(u"Movie"), node));
        return node;
    }

    // Steps from the movie node down to the manager node, the level at which Library::Load finds
    // its Library child.
    IDeserializerNode::Ptr ManagerNode(IDeserializerNode::Ptr movieNode)
    {
        IDeserializerNode::Ptr node;
        EXPECT_TRUE(movieNode->GetChild(NameHash(u"LibraryManager"), node));
        return node;
    }

    std::vector<std::u16string> Names(const Library &library)
    {
        std::vector<std::u16string> names;
        for (const CharacterPtr &character : library.GetCharacters())
            names.push_back(S(character->GetName()));
        return names;
    }

    MovieDocumentFolder folder;
    boost::intrusive_ptr<tavra::Movie> movie;
    std::unique_ptr<tavra::BinaryDeserializer> document;
};

TEST_F(LibraryTest, LoadsKnownCharactersInOrderAndSkipsUnknownTypes)
{
    IDeserializerNode::Ptr node = Open(u"Home.tavra", MovieWith({Character(u"TestCharacter", 3, u"Button"),
                                                                 Character(u"NoSuchType", 4, u"Ghost"),
                                                                 Character(u"TestCharacter", 7, u"List"),
                                                                 Character(u"TestCharacter", 5, u"Item")}));
    ASSERT_TRUE(node);
    boost::intrusive_ptr<Library> library(new Library);
    IDeserializerNode::Ptr manager = ManagerNode(node);
    EXPECT_TRUE(library->Load(manager, movie.get()));
    // The order is that of the document, not of the ids, which run 3, 7, 5. The unknown type is
    // left out and does not stop the characters after it.
    EXPECT_EQ(Names(*library), (std::vector<std::u16string>{u"Button", u"List", u"Item"}));
    EXPECT_EQ(library->GetMovie(), movie.get());
    EXPECT_EQ(library->GetCharacters()[1]->GetMovie(), movie.get());
    EXPECT_TRUE(library->GetCharacters()[0]->TypeOf(u"BaseCharacter"));
    // The next id is one above the highest, 7 + 1 = 8. Going by the last character loaded would
    // give 6, and ids must not collide.
    EXPECT_EQ(library->GetNextID(), 8);
    EXPECT_EQ(S(library->GetName()), u"home");
}

TEST_F(LibraryTest, FindsCharactersByIdAndExactName)
{
    // Id 3 and the name Button both appear twice, so the lookups below show that the first match
    // in document order wins in each case.
    IDeserializerNode::Ptr node = Open(u"m.tavra", MovieWith({Character(u"TestCharacter", 3, u"Button"),
                                                              Character(u"TestCharacter", 3, u"Second"),
                                                              Character(u"TestCharacter", 9, u"Button")}));
    boost::intrusive_ptr<Library> library(new Library);
    IDeserializerNode::Ptr manager = ManagerNode(node);
    ASSERT_TRUE(library->Load(manager, movie.get()));

    CharacterPtr found;
    ASSERT_TRUE(library->GetCharacter(3, found));
    EXPECT_EQ(S(found->GetName()), u"Button");
    ASSERT_TRUE(library->GetCharacter(Bstrlib::BString(u"Button"), found));
    EXPECT_EQ(found->GetLibraryID(), 3);
    ASSERT_TRUE(library->GetCharacter(9, found));
    EXPECT_EQ(S(found->GetName()), u"Button");
    // The holder counts: the library's reference and this one.
    EXPECT_EQ(found->GetRefCount(), 2);

    // Misses leave the out reference alone.
    const CharacterPtr before = found;
    // The misses cover an unknown id, a name differing only in case and a mere prefix of a name.
    // Callers must check the result, because a miss leaves the earlier character in place.
    EXPECT_FALSE(library->GetCharacter(42, found));
    EXPECT_FALSE(library->GetCharacter(Bstrlib::BString(u"button"), found));
    EXPECT_FALSE(library->GetCharacter(Bstrlib::BString(u"Butto"), found));
    EXPECT_EQ(found, before);
}

TEST_F(LibraryTest, NextIdIgnoresNegativeIds)
{
    // One above -5 would be -4, so the expected 0 shows that ids handed out start at zero even
    // when the highest stored id is below it.
    IDeserializerNode::Ptr node = Open(u"m.tavra", MovieWith({Character(u"TestCharacter", -5, u"a")}));
    boost::intrusive_ptr<Library> library(new Library);
    EXPECT_EQ(library->GetNextID(), 0);
    IDeserializerNode::Ptr manager = ManagerNode(node);
    ASSERT_TRUE(library->Load(manager, movie.get()));
    EXPECT_EQ(library->GetNextID(), 0);
}

TEST_F(LibraryTest, FailingCharactersStopTheLoadAndKeepWhatCameBefore)
{
    struct Case {
        const char *what;
        MovieDocumentNode bad;
    };
    MovieDocumentNode noType(u"Character");
    noType.Child(Property(u"Name", std::u16string(u"x")));
    // One node lacks its Type, the other has a known type but no Object child. Both are errors,
    // unlike an unknown type, which is merely skipped.
    const Case cases[] = {{"no Type", noType}, {"Load fails", Character(u"TestCharacter", 2, u"NoObject", false)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        IDeserializerNode::Ptr node = Open(
            u"m.tavra",
            MovieWith({Character(u"TestCharacter", 1, u"First"), c.bad, Character(u"TestCharacter", 3, u"Third")}));
        boost::intrusive_ptr<Library> library(new Library);
        IDeserializerNode::Ptr manager = ManagerNode(node);
        EXPECT_FALSE(library->Load(manager, movie.get()));
        // The bad character stands between two good ones: First remains because nothing is rolled
        // back, and Third is absent because loading stopped before it.
        EXPECT_EQ(Names(*library), (std::vector<std::u16string>{u"First"}));
    }
}

TEST_F(LibraryTest, MissingLibraryNodeLoadsNothingAndSecondLoadIsReported)
{
    IDeserializerNode::Ptr node = Open(u"m.tavra", MovieWith({Character(u"TestCharacter", 1, u"a")}));
    boost::intrusive_ptr<Library> library(new Library);
    // The movie node holds its library one level too deep, inside the manager, so the load finds
    // no Library child and fails without adding characters.
    EXPECT_FALSE(library->Load(node, movie.get()));
    EXPECT_TRUE(library->GetCharacters().empty());
    EXPECT_FALSE(library->Initialize(nullptr));

    IDeserializerNode::Ptr manager = ManagerNode(node);
    ASSERT_TRUE(library->Load(manager, movie.get()));
    // Checking that the trace is absent after the first successful load ties the later one to
    // loading into a library that already has characters.
    EXPECT_FALSE(Traced(u"m_vCharacters.empty()"));
    library->Load(manager, movie.get());
    EXPECT_TRUE(Traced(u"m_vCharacters.empty()"));
}

// Holds one input with the name expected when it is converted as a plain path and when it is first
// wrapped in a URL, since the two can differ.
struct NameCase {
    std::u16string path;
    std::u16string byPath;
    std::u16string byUrl;
};

class LibraryNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(LibraryNameTest, DerivesLowerCasedStems)
{
    const NameCase &c = GetParam();
    EXPECT_EQ(S(LibraryManager::ConvertPathToLibraryName(Bstrlib::BString(c.path))), c.byPath);
    EXPECT_EQ(S(LibraryManager::ConvertPathToLibraryName(lodrin::URL(Bstrlib::BString(c.path)))), c.byUrl);
}

// The forms part ways on a.b.TAVRA: the path loses only its last extension and gives a.b, while
// the URL gives a. An empty input becomes local, and a query does not end up in the name.
INSTANTIATE_TEST_SUITE_P(Names, LibraryNameTest,
                         ::testing::Values(NameCase{u"", u"local", u"local"},
                                           NameCase{u"\\Windows\\Trelin\\Home.tavra", u"home", u"home"},
                                           NameCase{u"Home.tavra", u"home", u"home"},
                                           NameCase{u"home", u"home", u"home"},
                                           NameCase{u"dir/Sub/a.b.TAVRA", u"a.b", u"a"},
                                           NameCase{u"\\x\\Y.tvx?lang=de", u"y", u"y"}));

class LibraryManagerTest : public LibraryTest {
protected:
    // The referring movie lives in "main.tavra" of the folder.
    void LoadManager(std::vector<MovieDocumentNode> references)
    {
        // The movie itself is opened as en-US, while the manager is given de-DE below, so the
        // locale test can tell which of the two the manager keeps.
        IDeserializerNode::Ptr node =
            Open(u"main.tavra", MovieWith({Character(u"TestCharacter", 1, u"Own")}, std::move(references)));
        // A failure here returns from this helper only, so a test would go on with the manager
        // pointer still null.
        ASSERT_TRUE(node);
        manager = new LibraryManager;
        ASSERT_TRUE(manager->Load(node, movie.get(), u"de-DE"));
    }

    boost::intrusive_ptr<LibraryManager> manager;
};

TEST_F(LibraryManagerTest, HoldsTheMoviesOwnLibraryUnderItsName)
{
    LoadManager({});
    EXPECT_EQ(S(manager->GetLocaleCode()), u"de-DE");
    EXPECT_EQ(manager->GetEntryCount(), 1);
    // Name, movie, path and URL must all lead to this one object. Case, folder, scheme and query
    // play no part, because each form comes down to the name main.
    Library *own = manager->GetLibrary(u"main", false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own, manager->GetLibrary(movie.get(), false));
    EXPECT_EQ(own, manager->GetLibrary(Bstrlib::BString(folder.EnginePath(u"MAIN.tavra")), false));
    EXPECT_EQ(own, manager->GetLibrary(lodrin::URL(Bstrlib::BString(folder.EnginePath(u"main.tavra?x=1"))), false));
    EXPECT_EQ(Names(*own), (std::vector<std::u16string>{u"Own"}));
    EXPECT_EQ(own, manager->GetLibrary(lodrin::URL(Bstrlib::BString(u"Trelin://pages/Main.tavra?x=1")), false));
    EXPECT_EQ(manager->GetLibrary(u"other", false), nullptr);
}

TEST_F(LibraryManagerTest, MissingManagerNodeFailsTheLoad)
{
    MovieDocumentNode bare(u"Movie");
    bare.Child(Property(u"Platform", std::u16string(u"GLESPlatform")));
    const std::u16string path = Write(u"bare.tavra", bare);
    tavra::BinaryDeserializer reader;
    IDeserializerNode::Ptr node;
    ASSERT_TRUE(reader.Load(path.c_str()));
    ASSERT_TRUE(reader.GetChild(NameHash(u"Movie"), node));
    boost::intrusive_ptr<tavra::Movie> unloaded(new tavra::Movie);
    boost::intrusive_ptr<LibraryManager> fresh(new LibraryManager);
    // The document has a Movie node but no LibraryManager inside it. The load fails and leaves no
    // entry behind, not even one for the movie's own library.
    EXPECT_FALSE(fresh->Load(node, unloaded.get(), u"en-US"));
    EXPECT_EQ(fresh->GetEntryCount(), 0);
}

TEST_F(LibraryManagerTest, FirstReferenceOfANameWinsAndPathsAreRelativeToTheMovie)
{
    // Two references share the name shared in different folders, one path is absolute, and one
    // node has no path at all.
    LoadManager({Reference(u"a\\Shared.tavra"), Reference(u"b\\shared.tavra"), Reference(u"\\abs\\Other.tavra"),
                 MovieDocumentNode(u"LibraryReference")});
    // Own, shared, other, and the one without a path under "local".
    EXPECT_EQ(manager->GetEntryCount(), 4);
    EXPECT_TRUE(manager->HasEntry(u"SHARED.TAVRA"));
    EXPECT_TRUE(manager->HasEntry(u"local"));
    EXPECT_EQ(S(manager->GetLibraryPath(u"local")), u"");
    // The path from folder a shows that the first reference was kept. It is resolved against the
    // folder of main.tavra, while the path below that starts with a backslash is stored unchanged.
    EXPECT_EQ(S(manager->GetLibraryPath(u"shared")), folder.EnginePath(u"a\\Shared.tavra"));
    EXPECT_EQ(S(manager->GetLibraryPath(u"other")), u"\\abs\\Other.tavra");
}

TEST_F(LibraryManagerTest, ReferencesAreCountedAndTheLastRemovalErases)
{
    LoadManager({});
    // Both additions come down to the name extra, so the count reaches 2. The first removal lowers
    // it to 1, the second erases the entry, and the third finds nothing and returns false.
    EXPECT_TRUE(manager->AddReferencedLibrary(Bstrlib::BString(u"\\x\\Extra.tavra")));
    EXPECT_TRUE(manager->AddReferencedLibrary(Bstrlib::BString(u"extra.tavra")));
    EXPECT_TRUE(manager->RemoveReferencedLibrary(u"EXTRA"));
    EXPECT_TRUE(manager->HasEntry(u"extra"));
    EXPECT_TRUE(manager->RemoveReferencedLibrary(u"extra"));
    EXPECT_FALSE(manager->HasEntry(u"extra"));
    EXPECT_FALSE(manager->RemoveReferencedLibrary(u"extra"));
    EXPECT_TRUE(g_traces.empty());
}

TEST_F(LibraryManagerTest, TheOwnLibraryIsNotCounted)
{
    LoadManager({});
    // The call returns true because the entry exists, yet it is reported through an assertion
    // trace and the library stays. Adding the movie's own library is reported in the same way.
    EXPECT_TRUE(manager->RemoveReferencedLibrary(u"main"));
    EXPECT_TRUE(Traced(u"false"));
    EXPECT_TRUE(manager->HasEntry(u"main"));
    // Both calls leave the same trace text, so the first must be cleared or the check after the
    // addition would pass without a new one.
    g_traces.clear();
    EXPECT_TRUE(manager->AddReferencedLibrary(movie.get()));
    EXPECT_TRUE(Traced(u"false"));
}

TEST_F(LibraryManagerTest, RemovingAnUncountedReferenceIsReportedAndKeepsIt)
{
    LoadManager({Reference(u"Other.tavra")});
    // A reference read from the document starts out uncounted. Removing it before anyone has added
    // it has no count to give back, so the call is reported and the entry survives.
    EXPECT_TRUE(manager->RemoveReferencedLibrary(u"other"));
    EXPECT_TRUE(Traced(u"_referenceCount > -1"));
    EXPECT_TRUE(manager->HasEntry(u"other"));
}

TEST_F(LibraryManagerTest, GetLibraryCountsEvenWhenTheMovieCannotLoad)
{
    LoadManager({Reference(u"Missing.tavra")});
    // The file was never written, so no library can come back, but the true argument still takes a
    // count. That is why the single removal below erases the entry without a trace.
    EXPECT_EQ(manager->GetLibrary(u"missing", true), nullptr);
    // Loaded once: the failed load is not retried and stays null.
    EXPECT_EQ(manager->GetLibrary(u"missing", false), nullptr);
    EXPECT_TRUE(manager->RemoveReferencedLibrary(u"missing"));
    EXPECT_FALSE(manager->HasEntry(u"missing"));
    EXPECT_TRUE(g_traces.empty());
}

TEST_F(LibraryManagerTest, AnEntryMadeFromAMovieHoldsIt)
{
    LoadManager({});
    boost::intrusive_ptr<tavra::Movie> other(new tavra::Movie);
    ASSERT_TRUE(other->Load(Write(u"Lib.tavra", MovieWith({Character(u"TestCharacter", 1, u"X")})).c_str(), u"en-US",
                            true));
    // Taken after loading and before the entry is made, so the difference of one is the reference
    // the entry holds. Removing the entry must give it back, or the movie would never be freed.
    const int before = other->GetRefCount();
    EXPECT_TRUE(manager->AddReferencedLibrary(other.get()));
    EXPECT_EQ(other->GetRefCount(), before + 1);
    // The entry must lead to the very library the other movie's own manager holds, not to a second
    // one loaded from the same file. The condition avoids calling through a null manager.
    EXPECT_EQ(manager->GetLibrary(u"lib", false), LibraryManager::Of(other.get())
                                                      ? LibraryManager::Of(other.get())->GetLibrary(other.get(), false)
                                                      : nullptr);
    EXPECT_TRUE(manager->RemoveReferencedLibrary(other.get()));
    EXPECT_EQ(other->GetRefCount(), before);
}

TEST_F(LibraryManagerTest, NewLocalLibraryIsEmpty)
{
    boost::intrusive_ptr<tavra::Movie> fresh(new tavra::Movie);
    boost::intrusive_ptr<LibraryManager> empty(new LibraryManager);
    EXPECT_TRUE(empty->InitializeNewLocalLibrary(fresh.get()));
    // A movie that was never loaded from a file has its library under local, the same name an
    // empty path converts to.
    Library *library = empty->GetLibrary(u"local", false);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->GetCharacters().empty());
    EXPECT_EQ(library->GetMovie(), fresh.get());
}

// Needs a movie that loads its own libraries.
TEST_F(LibraryManagerTest, ReferencedMoviesLoadOnFirstUseWithoutScenes)
{
    boost::intrusive_ptr<tavra::Movie> probe(new tavra::Movie);
    ASSERT_NE(LibraryManager::Of(probe.get()), nullptr) << "movies keep a library manager";
    // The file must exist before the lookup, which is what triggers loading it. Its only character
    // is of an unknown type, so it is skipped and does not make the library fail.
    Write(u"lib\\Widgets.tavra", MovieWith({Character(u"NoSuchType", 1, u"Skipped")}));
    LoadManager({Reference(u"lib\\Widgets.tavra")});
    // The lookup ignores case and opens the referenced movie, whose path was resolved against the
    // folder of main.tavra. The last check expects the same pointer again, so later lookups reuse
    // the loaded movie.
    Library *library = manager->GetLibrary(u"WIDGETS", false);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(S(library->GetName()), u"widgets");
    ASSERT_NE(library->GetMovie(), nullptr);
    EXPECT_EQ(S(library->GetMovie()->GetPath()), folder.EnginePath(u"lib\\Widgets.tavra"));
    EXPECT_EQ(library->GetMovie()->GetScenes()->GetCount(), 0);
    EXPECT_EQ(manager->GetLibrary(u"widgets", false), library);
}

} // namespace
