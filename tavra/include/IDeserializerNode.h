#pragma once

#include "foundation/BString.h"
#include "foundation/RefCounted.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/TavraExport.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <vector>

namespace tavra {

class Binary;
class Color;
class Rect;
class RectF;
class Size;
class Vector2;
class Vector3;

// One node of a loaded movie document, whatever its encoding. Names are NameHash
// values; every lookup answers whether it found something and leaves its output
// alone when it did not.
class TAVRA_API IDeserializerNode : public RefCounted {
public:
    using Ptr = boost::intrusive_ptr<IDeserializerNode>;
    using List = std::vector<Ptr>;

    enum Kind { KindXml = 1, KindBinary = 16 };

    virtual int GetKind() = 0;
    virtual uint32_t GetName() = 0;

    virtual bool GetValue(uint32_t name, Binary &value) = 0;
    virtual bool GetValue(uint32_t name, Vector3 &value) = 0;
    virtual bool GetValue(uint32_t name, Vector2 &value) = 0;
    virtual bool GetValue(uint32_t name, RectF &value) = 0;
    virtual bool GetValue(uint32_t name, Rect &value) = 0;
    virtual bool GetValue(uint32_t name, Size &value) = 0;
    virtual bool GetValue(uint32_t name, Color &value) = 0;
    virtual bool GetValue(uint32_t name, Bstrlib::BString &value) = 0;
    virtual bool GetValue(uint32_t name, int &value) = 0;
    virtual bool GetValue(uint32_t name, bool &value) = 0;
    // The value's text inside the document data, NUL-terminated; valid while the
    // document or any of its nodes lives.
    virtual bool GetValue(uint32_t name, const char16_t *&value) = 0;
    // The NameHash of that text, for callers that only compare names: a reader
    // may work it out where the text lies. Answers as the lookup of the text does.
    virtual bool GetValueHash(uint32_t name, uint32_t &hash)
    {
        const char16_t *text = nullptr;
        if (!GetValue(name, text))
            return false;
        hash = NameHash(text);
        return true;
    }

    virtual bool GetChild(uint32_t name, Ptr &child) = 0;
    // Appends in document order.
    virtual bool GetChildren(uint32_t name, List &children) = 0;
    virtual bool GetChildren(List &children) = 0;
    // Hands each child with that name to visit, in document order, until it
    // answers false; false when GetChildren would fail. A reader may hand over
    // one node object again and again, so a visitor keeps a child only by
    // taking a reference to it.
    using Visit = bool (*)(void *context, IDeserializerNode &child);
    virtual bool ForEachChild(uint32_t name, Visit visit, void *context)
    {
        List children;
        if (!GetChildren(name, children))
            return false;
        for (const Ptr &child : children) {
            if (!visit(context, *child))
                break;
        }
        return true;
    }

    // The folder of the document file, with its trailing separator: relative file
    // paths in values resolve against it.
    const Bstrlib::BString &GetDirectory() const { return directory; }

    Bstrlib::BString directory;
};

} // namespace tavra
