/*
 * Builds a small movie document in memory, writes it to a folder, loads it back through the engine
 * and hands a test the live scene with its two list views. The free functions make the pieces,
 * which SetUp nests into library, scene and movie before writing them out. The document names no
 * layout or generator for either list, so a test sets these itself and then steps the movie with
 * Pass. The scene and list pointers are plain pointers into the movie, good only from the end of
 * SetUp until TearDown.
 */
#pragma once
// A written movie with a library of list rows and a scene holding one list view
// of each kind, played pass by pass with a stopped clock.
#include "platform/clock/Clock.h"
#include "tavra/include/ComponentClipCharacter.h"
#include "tavra/include/ListView.h"
#include "tavra/include/Movie.h"
#include "tavra/include/Scene.h"
#include "tavra/include/SequentialListView.h"
#include "tests/support/MovieDocumentBuilders.h"
#include "tests/support/MovieDocumentFolder.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/TraceCollector.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <string>
#include <vector>

namespace liststest {

using testsupport::Children;
using testsupport::MovieDocumentNode;
using testsupport::MovieDocumentValue;
using testsupport::Object;
using testsupport::Property;

inline MovieDocumentNode Reference(const std::u16string &libraryName, int id)
{
    return std::move(MovieDocumentNode(u"CharacterReference").Value(u"LibraryName", libraryName).Value(u"Value", id));
}

// Turns whole units into the fixed-point numbers a Vector3 is built from; z may be left out, so
// Units(480, 300) gives (480, 300, 0).
inline tavra::Vector3 Units(int x, int y, int z = 0)
{
    return tavra::Vector3(lodrin::fixed::FromInt(x), lodrin::fixed::FromInt(y), lodrin::fixed::FromInt(z));
}

// A component character whose clip holds the given objects.
inline MovieDocumentNode Character(int id, const std::u16string &name, std::vector<MovieDocumentNode> content,
                                   const std::u16string &defaultFocus = {})
{
    MovieDocumentNode object(u"Object");
    object.Child(Property(u"Initial Play State", 0));
    // An empty name writes no property at all, rather than one with an empty value; both
    // characters made in SetUp go this way.
    if (!defaultFocus.empty())
        object.Child(Property(u"Default Focus", defaultFocus));
    object.Child(Children(std::move(content)));
    return std::move(MovieDocumentNode(u"Character")
                         .Value(u"Type", std::u16string(u"ComponentClipCharacter"))
                         .Child(Property(u"LibraryID", id))
                         .Child(Property(u"Name", name))
                         .Child(std::move(object)));
}

class ListMovieTest : public ::testing::Test {
protected:
    // A failed ASSERT ends SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown.
    void SetUp() override
    {
        // Comes before the movie is made, so that its loading already runs on the stopped clock.
        // Pass does not move the time on: a test that needs time to go by advances the clock
        // itself.
        platform::clock::SetFake(true);

        // "Row": a focusable label; both lists name their row component.
        MovieDocumentNode label = Object(u"Group", u"label");
        label.Child(Property(u"Focusable", true));
        MovieDocumentNode library(u"Library");
        library.Child(Character(1, u"Row", {std::move(label)}))
            .Child(Character(2, u"Header", {Object(u"Group", u"title")}));

        // Both lists refer to id 1, the Row character above; Header, id 2, is in the library but
        // neither list refers to it.
        MovieDocumentNode tiles = Object(u"ListView", u"tiles");
        tiles.Child(Reference(u"lists", 1)).Child(Property(u"Viewport", Units(480, 300)));
        MovieDocumentNode rows = Object(u"SequentialListView", u"rows");
        rows.Child(Reference(u"lists", 1)).Child(Property(u"Viewport", Units(480, 300)));
        MovieDocumentNode scene(u"Scene");
        scene.Child(Property(u"Instance Name", std::u16string(u"page")))
            .Child(Children({std::move(tiles), std::move(rows)}));
        MovieDocumentNode movieNode(u"Movie");
        movieNode.Child(Property(u"Platform", std::u16string(u"GLESPlatform")))
            .Child(std::move(MovieDocumentNode(u"LibraryManager").Child(std::move(library))))
            .Child(std::move(scene));
        testsupport::MovieDocumentWriter::WriteFile(folder.HostPath("Lists.tavra"),
                                                    testsupport::MovieDocumentWriter::Write(movieNode));
        // The same file goes by two paths: the host path for writing it, the engine path for Load.
        const std::u16string path = folder.EnginePath(u"Lists.tavra");
        movie = new tavra::Movie;
        ASSERT_TRUE(movie->Load(path.c_str(), u"en-US"));
        ASSERT_TRUE(movie->Initialize(nullptr));
        scene_ = movie->GetActiveScene();
        ASSERT_NE(scene_, nullptr);
        tavra::Asset *found = nullptr;
        ASSERT_TRUE(scene_->FindFirst(Bstrlib::BString(u"tiles"), &found));
        // The search yields a plain Asset, so the cast also checks the kind: an object of another
        // type under this name gives null and fails the next assertion.
        list = dynamic_cast<tavra::ListView *>(found);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(scene_->FindFirst(Bstrlib::BString(u"rows"), &found));
        sequential = dynamic_cast<tavra::SequentialListView *>(found);
        ASSERT_NE(sequential, nullptr);
    }

    void TearDown() override
    {
        // Lets go of the movie while the clock is still stopped, then gives later tests real time
        // again. The scene and list pointers are not cleared and must not be used after this.
        movie.reset();
        platform::clock::SetFake(false);
    }

    // One pass of the movie: its dispatcher's queued requests, then an update.
    void Pass()
    {
        movie->UpdateReset();
        movie->UpdateAndRender(nullptr, nullptr);
    }

    // Declared ahead of the movie, so it is destroyed after it.
    testsupport::MovieDocumentFolder folder;
    boost::intrusive_ptr<tavra::Movie> movie;
    tavra::Scene *scene_ = nullptr;
    tavra::ListView *list = nullptr;
    tavra::SequentialListView *sequential = nullptr;
    testsupport::TraceCollector traces;
};

} // namespace liststest
