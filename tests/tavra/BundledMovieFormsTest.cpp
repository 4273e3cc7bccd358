// The bundled page and dialog movies in their two encodings: the shipped XML
// document, and the same tree written in the binary encoding. Loaded by Movie,
// both give the same library, and every component made from it the same nodes
// with the same property values and scripts.
#include "tavra/include/BoolProperty.h"
#include "tavra/include/ColorProperty.h"
#include "tavra/include/ComponentClip.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/EnumProperty.h"
#include "tavra/include/FilepathProperty.h"
#include "tavra/include/IntProperty.h"
#include "tavra/include/Library.h"
#include "tavra/include/LibraryManager.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Node.h"
#include "tavra/include/RectFProperty.h"
#include "tavra/include/ScriptProperty.h"
#include "tavra/include/SizeProperty.h"
#include "tavra/include/StringProperty.h"
#include "tavra/include/Vector3Property.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/MovieXmlReader.h"
#include "tests/support/Narrow.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Narrow;

// Resolves a shipped movie under the source tree. With TRELIN_SOURCE_DIR unset the path starts at
// ".", so the test then depends on being run from the source root: "pages.tvx" becomes
// "./content/device/Windows/Trelin/pages.tvx".
std::string Shipped(const std::string &file)
{
    const char *source = std::getenv("TRELIN_SOURCE_DIR");
    return std::string(source ? source : ".") + "/content/device/Windows/Trelin/" + file;
}

// The same property of both forms: present in both or in neither, of the same
// class, with the same value.
template <class PropertyType>
bool SameValue(tavra::PropertyBase *xml, tavra::PropertyBase *binary, bool &matched)
{
    auto *x = dynamic_cast<PropertyType *>(xml);
    // An XML property of another class yields true and leaves matched alone, so calls for
    // different classes can be joined with && and only those that apply decide the result.
    if (!x)
        return true;
    // Set before the binary side is looked at, so that a wrong class or value there is reported as
    // a difference and not as an unknown class.
    matched = true;
    auto *b = dynamic_cast<PropertyType *>(binary);
    return b && x->GetRef() == b->GetRef();
}

// The names a bundled movie gives values to.
const char16_t *const kPropertyNames[] = {
    u"Instance Name",
    u"Position",
    u"Size",
    u"Color",
    u"Visible",
    u"String",
    u"Font Path",
    u"Font Name",
    u"Font Size",
    u"Bold",
    u"Multiline",
    u"Horizontal Alignment",
    u"Viewport",
    u"Vertical Alignment",
    u"Initial Play State",
    u"Texture Path",
};

// Running totals for one movie, passed by reference through the comparisons and held against the
// minimums at the end. They count what was really visited, which a loop over empty lists would
// leave at zero.
struct Tally {
    int nodes = 0;
    int values = 0;
    int scripts = 0;
    int texts = 0;
};

// The XML form keeps a script's source, the binary form its compiled chunk.
void CompareScripts(tavra::PropertyList &xml, tavra::PropertyList &binary, const std::string &here, Tally &tally)
{
    auto *xmlScript = dynamic_cast<tavra::ScriptProperty *>(xml.Find(NameHash(u"Script")));
    auto *binaryScript = dynamic_cast<tavra::ScriptProperty *>(binary.Find(NameHash(u"Script")));
    // Both forms must agree on having the property before either is dereferenced. A failed ASSERT
    // leaves only this function, so the caller goes on with the children and further nodes.
    ASSERT_EQ(xmlScript == nullptr, binaryScript == nullptr) << here;
    if (!xmlScript)
        return;
    // Source text and compiled chunk cannot be compared with each other, so the check stops at
    // whether both are empty or both filled. An empty script is not counted in the tally.
    EXPECT_EQ(xmlScript->GetRef().length() != 0, binaryScript->GetChunkSize() != 0) << here;
    if (xmlScript->GetRef().length() != 0)
        ++tally.scripts;
}

// Walks both trees in step, depth first, pairing children by index. where grows by one instance
// name per level, for example "character/parent/child", so a failure names the node. A failed
// ASSERT ends this node and its subtree while its siblings are still compared.
void CompareNodes(tavra::Node &xml, tavra::Node &binary, const std::string &where, Tally &tally)
{
    ++tally.nodes;
    const std::string here = where + "/" + Narrow(xml.GetInstanceName());
    ASSERT_EQ(std::u16string_view(xml.GetTypeName()), std::u16string_view(binary.GetTypeName())) << here;
    ASSERT_EQ(Narrow(xml.GetInstanceName()), Narrow(binary.GetInstanceName())) << here;
    if (xml.TypeOf(u"GLESText"))
        ++tally.texts;
    tavra::PropertyList &xmlProperties = *xml.GetPropertyList();
    tavra::PropertyList &binaryProperties = *binary.GetPropertyList();
    // Extends the check to properties that kPropertyNames does not list, by number only. A
    // property new to the movies needs its name added there to have its value compared.
    EXPECT_EQ(xmlProperties.GetCount(), binaryProperties.GetCount()) << here;
    for (const char16_t *name : kPropertyNames) {
        tavra::PropertyBase *x = xmlProperties.Find(NameHash(name));
        tavra::PropertyBase *b = binaryProperties.Find(NameHash(name));
        ASSERT_EQ(x == nullptr, b == nullptr) << here << " " << Narrow(name);
        if (!x)
            continue;
        bool matched = false;
        // The chain stops at the first difference. A property class missing here passes each call
        // with true and leaves matched false, which the assertion below turns into a failure, so a
        // new class needs its own term.
        const bool same =
            SameValue<tavra::StringProperty>(x, b, matched) && SameValue<tavra::Vector3Property>(x, b, matched) &&
            SameValue<tavra::SizeProperty>(x, b, matched) && SameValue<tavra::ColorProperty>(x, b, matched) &&
            SameValue<tavra::BoolProperty>(x, b, matched) && SameValue<tavra::IntProperty>(x, b, matched) &&
            SameValue<tavra::EnumProperty>(x, b, matched) && SameValue<tavra::RectFProperty>(x, b, matched) &&
            SameValue<tavra::FilepathProperty>(x, b, matched);
        ASSERT_TRUE(matched) << here << " " << Narrow(name) << ": a property class the comparison does not know";
        EXPECT_TRUE(same) << here << " " << Narrow(name);
        ++tally.values;
    }
    CompareScripts(xmlProperties, binaryProperties, here, tally);
    ASSERT_EQ(xml.GetChildren().size(), binary.GetChildren().size()) << here;
    for (size_t i = 0; i < xml.GetChildren().size(); ++i)
        CompareNodes(*xml.GetChildren()[i], *binary.GetChildren()[i], here, tally);
}

struct BundledMovie {
    // Name without extension: the test adds ".tvx" and ".tavra" to it. It also serves as the
    // parameter's test name, where gtest accepts only letters, digits and underscores.
    const char *file;
    // What the shipped movie holds at least, so that the comparison cannot pass on
    // an empty or half-read pair.
    size_t characters;
    int nodes;
    int scripts;
    int texts;
};

class BundledMovieFormsTest : public ::testing::TestWithParam<BundledMovie> {};

TEST_P(BundledMovieFormsTest, TheBinaryFormLoadsTheSameComponentsAsTheShippedXml)
{
    const BundledMovie &bundled = GetParam();
    testsupport::MovieDocumentFolder folder;
    const std::string file = bundled.file;
    std::filesystem::copy_file(Shipped(file + ".tvx"), folder.HostPath(file + ".tvx"));
    // The binary document is generated from the same shipped XML at each run, so it cannot fall
    // behind the content. The reader and writer helpers are thereby under test as well: a value
    // they alter shows up as a difference between the two movies.
    testsupport::MovieDocumentWriter::WriteFile(
        folder.HostPath(file + ".tavra"),
        testsupport::MovieDocumentWriter::Write(testsupport::MovieXmlReader::ReadFile(Shipped(file + ".tvx"))));

    const std::u16string name(file.begin(), file.end());
    boost::intrusive_ptr<tavra::Movie> xml(new tavra::Movie), binary(new tavra::Movie);
    ASSERT_TRUE(xml->Load(folder.EnginePath(name + u".tvx").c_str(), u"en-us"));
    ASSERT_TRUE(binary->Load(folder.EnginePath(name + u".tavra").c_str(), u"en-us"));
    EXPECT_EQ(xml->GetDimensions().GetRef(), binary->GetDimensions().GetRef());

    tavra::Library *xmlLibrary = tavra::LibraryManager::Of(xml.get())->GetLibrary(xml.get(), false);
    tavra::Library *binaryLibrary = tavra::LibraryManager::Of(binary.get())->GetLibrary(binary.get(), false);
    ASSERT_NE(xmlLibrary, nullptr);
    ASSERT_NE(binaryLibrary, nullptr);
    ASSERT_GE(xmlLibrary->GetCharacters().size(), bundled.characters);
    ASSERT_EQ(xmlLibrary->GetCharacters().size(), binaryLibrary->GetCharacters().size());

    Tally tally;
    for (size_t c = 0; c < xmlLibrary->GetCharacters().size(); ++c) {
        auto *x = dynamic_cast<tavra::ComponentClipCharacter *>(xmlLibrary->GetCharacters()[c].get());
        auto *b = dynamic_cast<tavra::ComponentClipCharacter *>(binaryLibrary->GetCharacters()[c].get());
        ASSERT_NE(x, nullptr);
        ASSERT_NE(b, nullptr);
        const std::string character = Narrow(x->GetName());
        ASSERT_EQ(character, Narrow(b->GetName()));
        ASSERT_EQ(x->GetLibraryID(), b->GetLibraryID()) << character;
        std::unique_ptr<tavra::ComponentClip> xmlClip(x->CreateInstance(false, false));
        std::unique_ptr<tavra::ComponentClip> binaryClip(b->CreateInstance(false, false));
        ASSERT_NE(xmlClip, nullptr);
        ASSERT_NE(binaryClip, nullptr);
        EXPECT_EQ(xmlClip->GetInitialPlayState(), binaryClip->GetInitialPlayState()) << character;
        // The clip's own script sits in its property list, apart from those of its nodes, and
        // counts towards the same tally.
        CompareScripts(*xmlClip->GetPropertyList(), *binaryClip->GetPropertyList(), character, tally);
        ASSERT_EQ(xmlClip->GetNodes().size(), binaryClip->GetNodes().size()) << character;
        for (size_t n = 0; n < xmlClip->GetNodes().size(); ++n)
            CompareNodes(*xmlClip->GetNodes()[n], *binaryClip->GetNodes()[n], character, tally);
    }
    EXPECT_GE(tally.nodes, bundled.nodes);
    EXPECT_GE(tally.scripts, bundled.scripts);
    EXPECT_GE(tally.texts, bundled.texts);
    // Requires more than two compared values per node on average: with 460 nodes, at least 921
    // values. Names found in neither form count as equal, so without this a lookup that finds next
    // to nothing would pass.
    EXPECT_GT(tally.values, tally.nodes * 2);
}

INSTANTIATE_TEST_SUITE_P(Shipped, BundledMovieFormsTest,
                         ::testing::Values(BundledMovie{"pages", 32, 460, 16, 253},
                                           BundledMovie{"dialogs", 3, 14, 2, 6}),
                         [](const ::testing::TestParamInfo<BundledMovie> &info) {
                             return std::string(info.param.file);
                         });

// A value the reader cannot type fails the read rather than go into the binary
// form as a text the engine would read otherwise.
TEST(MovieXmlReaderTest, RefusesWhatItCannotWriteFaithfully)
{
    struct Case {
        const char *xml;
        const char *why;
    };
    const Case cases[] = {
        {"<Movie><Property Name=\"Unheard Of\" Value=\"3\"/></Movie>", "a property without a known type"},
        {"<Movie><Property Name=\"Position\" Value=\"1, 2\"/></Movie>", "too few fields"},
        {"<Movie><Property Name=\"Color\" Value=\"1, 2, 3, 300\"/></Movie>", "a channel out of range"},
        {"<Movie><Property Name=\"Visible\" Value=\"yes\"/></Movie>", "neither True nor False"},
        {"<Movie><Property Name=\"Font Size\" Value=\"12pt\"/></Movie>", "not a number"},
        {"<Movie><Blob>AAAA</Blob></Movie>", "element text"},
    };
    for (const Case &c : cases) {
        std::u16string text = u"<?xml version=\"1.0\" encoding=\"utf-16\"?>";
        for (const char *p = c.xml; *p; ++p)
            text += char16_t(*p);
        // FF FE marks UTF-16 little-endian, hence the low byte of each unit goes first: '<'
        // becomes 3C 00.
        std::string bytes = "\xff\xfe";
        for (char16_t unit : text) {
            bytes += char(unit & 0xff);
            bytes += char(unit >> 8);
        }
        EXPECT_THROW(testsupport::MovieXmlReader::Read(bytes.data(), bytes.size()), std::runtime_error) << c.why;
    }
}

// Values typed by their property, the rest kept as text, in document order.
TEST(MovieXmlReaderTest, TypesEachValueByItsProperty)
{
    // U+FEFF passes through the loop below like the other units and comes out as FF FE, so no
    // separate prefix is needed. Position and Viewport numbers are raw 16.16: 65536 is 1 and
    // -131072 is -2.
    const std::u16string text = u"\ufeff<Movie Kind=\"12\"><Property Name=\"Position\" Value=\"65536, -131072, 0\"/>"
                                u"<Property Name=\"Viewport\" Value=\"1, 2, 3, 4\"/>"
                                u"<Property Name=\"String\" Value=\"42 &amp; more\"/>"
                                u"<Property Name=\"Visible\" Value=\"False\"/>"
                                u"<CharacterReference LibraryName=\"pages\" Value=\"7\"/></Movie>";
    std::string bytes;
    for (char16_t unit : text) {
        bytes += char(unit & 0xff);
        bytes += char(unit >> 8);
    }
    const testsupport::MovieDocumentNode movie = testsupport::MovieXmlReader::Read(bytes.data(), bytes.size());
    using lodrin::fixed;
    ASSERT_EQ(movie.entries.size(), 6u);
    EXPECT_EQ(std::get<std::u16string>(movie.entries[0].value), u"12"); // not a property: text
    // Each child entry holds one node whose entries are its attributes in order: Name at 0, Value
    // at 1. The at() calls throw if one is missing.
    const auto value = [&](size_t entry) {
        return movie.entries[entry].node.at(0).entries.at(1).value;
    };
    // std::get throws when the variant holds another type, so these lines check the chosen type as
    // well as the value.
    EXPECT_EQ(std::get<tavra::Vector3>(value(1)), tavra::Vector3(fixed::FromInt(1), fixed::FromInt(-2), fixed()));
    EXPECT_EQ(std::get<tavra::RectF>(value(2)),
              tavra::RectF(fixed::FromRaw(1), fixed::FromRaw(2), fixed::FromRaw(3), fixed::FromRaw(4)));
    EXPECT_EQ(std::get<std::u16string>(value(3)), u"42 & more");
    EXPECT_EQ(std::get<bool>(value(4)), false);
    const testsupport::MovieDocumentNode &reference = movie.entries[5].node.at(0);
    EXPECT_EQ(std::get<std::u16string>(reference.entries.at(0).value), u"pages");
    // Value is typed here too although the element is no Property, while LibraryName beside it
    // stays text.
    EXPECT_EQ(std::get<int>(reference.entries.at(1).value), 7);
}

} // namespace
