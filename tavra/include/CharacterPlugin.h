#pragma once
// Creates one library character class, by the type name that movie documents
// give it or by one of the file extensions the class serves.
#include "foundation/BString.h"
#include "tavra/include/Debug.h"
#include "tavra/include/TavraExport.h"

#include <boost/intrusive_ptr.hpp>

#include <new>
#include <string_view>

namespace tavra {

class BaseCharacter;
using CharacterPtr = boost::intrusive_ptr<BaseCharacter>;

class TAVRA_API CharacterPluginBase {
public:
    explicit CharacterPluginBase(const Bstrlib::BString &extensions) : m_extensions(extensions) {}
    virtual ~CharacterPluginBase() = default;
    CharacterPluginBase(const CharacterPluginBase &) = delete;
    CharacterPluginBase &operator=(const CharacterPluginBase &) = delete;

    // Any occurrence of the text in the comma-separated extension list counts
    // (case-sensitive), so a fragment of an extension matches too.
    virtual bool CreateForExtension(const Bstrlib::BString &extension, CharacterPtr &out) = 0;
    // Only the exact (case-sensitive, whole) type name matches.
    virtual bool Create(const Bstrlib::BString &typeName, CharacterPtr &out) = 0;
    virtual std::u16string_view GetTypeName() const noexcept = 0;

    const Bstrlib::BString &GetExtensions() const noexcept { return m_extensions; }

protected:
    bool ServesExtension(const Bstrlib::BString &extension) const
    {
        return m_extensions.view().find(extension.view()) != std::u16string_view::npos;
    }

private:
    Bstrlib::BString m_extensions;
};

// The out reference releases whatever it held before; when the character cannot
// be made it is left empty.
template <class T>
class CharacterPlugin final : public CharacterPluginBase {
public:
    CharacterPlugin(const char16_t *typeName, const Bstrlib::BString &extensions)
        : CharacterPluginBase(extensions), m_typeName(typeName)
    {
    }

    bool CreateForExtension(const Bstrlib::BString &extension, CharacterPtr &out) override
    {
        return ServesExtension(extension) && Make(out);
    }

    bool Create(const Bstrlib::BString &typeName, CharacterPtr &out) override
    {
        return typeName.view() == m_typeName && Make(out);
    }

    std::u16string_view GetTypeName() const noexcept override { return m_typeName; }

private:
    static bool Make(CharacterPtr &out)
    {
        T *object = new (std::nothrow) T;
        if (!object) {
            TAVRA_ASSERT(false);
            out.reset();
            return false;
        }
        out = object;
        return true;
    }

    std::u16string_view m_typeName;
};

} // namespace tavra
