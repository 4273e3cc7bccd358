#pragma once
// The pieces binary movie documents are built of in tests: a named property, an
// object with an instance name or with its entries, a children list, and a whole
// movie of one scene.
#include "tests/support/MovieDocumentNode.h"

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline MovieDocumentNode Property(const std::u16string &name, MovieDocumentValue value)
{
    return std::move(MovieDocumentNode(u"Property").Value(u"Name", name).Value(u"Value", std::move(value)));
}

inline MovieDocumentNode Object(const std::u16string &type, const std::u16string &name)
{
    return std::move(MovieDocumentNode(u"Object").Value(u"Type", type).Child(Property(u"Instance Name", name)));
}

inline MovieDocumentNode Object(const std::u16string &type, std::vector<MovieDocumentNode> entries)
{
    MovieDocumentNode object(u"Object");
    object.Value(u"Type", type);
    for (MovieDocumentNode &entry : entries)
        object.Child(std::move(entry));
    return object;
}

inline MovieDocumentNode Children(std::vector<MovieDocumentNode> objects)
{
    MovieDocumentNode children(u"Children");
    for (MovieDocumentNode &object : objects)
        children.Child(std::move(object));
    return children;
}

// A movie of one named scene holding one camera, with its library, on the GL
// platform at the given size.
inline MovieDocumentNode OneSceneMovie(MovieDocumentNode library, int width, int height, const std::u16string &scene,
                                       MovieDocumentNode camera)
{
    MovieDocumentNode movie(u"Movie");
    movie.Child(std::move(MovieDocumentNode(u"LibraryManager").Child(std::move(library))))
        .Child(Property(u"Platform", std::u16string(u"GLESPlatform")))
        .Child(Property(u"Dimensions", tavra::Size(lodrin::fixed::FromInt(width), lodrin::fixed::FromInt(height))))
        .Child(std::move(MovieDocumentNode(u"Scene")
                             .Child(Property(u"Instance Name", scene))
                             .Child(Children({std::move(camera)}))));
    return movie;
}

} // namespace testsupport
