#pragma once
// One downloads category of the operator's downloads library, with the
// thumbnail it shows now. A value: copies carry every field.
#include <cstdint>

#include "foundation/BString.h"

namespace Trelin::Operators::Ambrel {

class AmbrelCategory {
public:
    // The script type of the class, set when its script module opens (list item events pass categories).
    static void *s_pvSwigType;

    AmbrelCategory() = default;
    AmbrelCategory(Bstrlib::BString name, Bstrlib::BString icon, std::int32_t id)
        : m_name(std::move(name)), m_icon(std::move(icon)), m_id(id)
    {
    }
    AmbrelCategory(const AmbrelCategory &) = default;
    AmbrelCategory &operator=(const AmbrelCategory &) = default;
    virtual ~AmbrelCategory() = default;

    Bstrlib::BString GetCategoryName() const { return m_name; }
    Bstrlib::BString GetCategoryIcon() const { return m_icon; }
    int GetCategoryId() const { return m_id; }
    Bstrlib::BString GetThumbnailIcon() const { return m_thumbnailIcon; }
    Bstrlib::BString GetThumbnailTitle() const { return m_thumbnailTitle; }
    Bstrlib::BString GetThumbnailCopyright() const { return m_thumbnailCopyright; }
    bool GetThubmnailIsNew() const { return m_thumbnailIsNew; }

    void SetThumbnail(Bstrlib::BString icon, Bstrlib::BString title, Bstrlib::BString copyright, bool isNew)
    {
        m_thumbnailIcon = std::move(icon);
        m_thumbnailTitle = std::move(title);
        m_thumbnailCopyright = std::move(copyright);
        m_thumbnailIsNew = isNew;
    }

private:
    Bstrlib::BString m_name;
    Bstrlib::BString m_icon;
    std::int32_t m_id = 0;
    Bstrlib::BString m_thumbnailIcon;
    Bstrlib::BString m_thumbnailTitle;
    Bstrlib::BString m_thumbnailCopyright;
    bool m_thumbnailIsNew = false;
};

} // namespace Trelin::Operators::Ambrel
