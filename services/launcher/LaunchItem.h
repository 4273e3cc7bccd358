#pragma once
// One entry of the programs page: a display name, its slot in the source it came
// from and an icon loaded on first need. Each kind knows how to load its icon and
// how to launch itself. A copy carries everything but the icon; assignment leaves
// the target's icon as it was.
#include "foundation/BString.h"
#include "tavra/include/Image.h"

#include <boost/intrusive_ptr.hpp>

namespace Qxv::Services::Launcher {

using ImagePtr = boost::intrusive_ptr<tavra::Image>;

class LaunchItem {
public:
    LaunchItem() = default;
    LaunchItem(const LaunchItem &other) : m_name(other.m_name), m_index(other.m_index) {}
    LaunchItem &operator=(const LaunchItem &other)
    {
        m_name = other.m_name;
        m_index = other.m_index;
        return *this;
    }
    virtual ~LaunchItem() = default;

    // Fills the icon; false when the item has nothing to take an icon from.
    virtual bool LoadIcon() = 0;
    virtual bool Launch() = 0;

    // Loads the icon first when there is none; the image stays the item's.
    tavra::Image *GetIcon();
    void ClearIcon() { m_icon.reset(); }
    bool HasIcon() const noexcept { return bool(m_icon); }

    const Bstrlib::BString &GetName() const noexcept { return m_name; }
    void SetName(const Bstrlib::BString &name) { m_name = name; }
    int GetIndex() const noexcept { return m_index; }
    void SetIndex(int index) noexcept { m_index = index; }
    // Why the last Launch failed, as a person reads it; empty after a start.
    const Bstrlib::BString &GetLaunchFailure() const noexcept { return m_launchFailure; }

protected:
    void SetIcon(ImagePtr icon) { m_icon = std::move(icon); }
    ImagePtr &IconRef() noexcept { return m_icon; }
    Bstrlib::BString &LaunchFailureRef() noexcept { return m_launchFailure; }

private:
    ImagePtr m_icon;
    Bstrlib::BString m_name;
    int m_index = -1;
    Bstrlib::BString m_launchFailure;
};

} // namespace Qxv::Services::Launcher
