#pragma once
// Creates one asset class for the type name that movie documents give it.
#include "foundation/BString.h"
#include "tavra/include/Debug.h"
#include "tavra/include/TavraExport.h"

#include <cstring>
#include <new>
#include <string_view>

namespace tavra {

class Asset;

class TAVRA_API AssetPluginBase {
public:
    virtual ~AssetPluginBase() = default;

    // Only the exact (case-sensitive, whole) type name matches. On a match the
    // new asset belongs to the caller; when it cannot be made, out is left null.
    virtual bool Create(const Bstrlib::BString &typeName, Asset *&out) = 0;
    virtual std::u16string_view GetTypeName() const noexcept = 0;
};

template <class T>
class AssetPlugin final : public AssetPluginBase {
public:
    // The name is a literal that outlives the plug-in.
    explicit AssetPlugin(const char16_t *typeName) noexcept : m_typeName(typeName) {}

    bool Create(const Bstrlib::BString &typeName, Asset *&out) override
    {
        // Compared as bytes: the document names every object's type.
        const std::u16string_view name = typeName.view();
        if (name.size() != m_typeName.size() ||
            std::memcmp(name.data(), m_typeName.data(), name.size() * sizeof(char16_t)) != 0)
            return false;
        T *object = new (std::nothrow) T;
        if (!object) {
            TAVRA_ASSERT(false);
            out = nullptr;
            return false;
        }
        // A class with more than one base hands out its Asset part.
        out = object;
        return true;
    }

    std::u16string_view GetTypeName() const noexcept override { return m_typeName; }

private:
    std::u16string_view m_typeName;
};

} // namespace tavra
