/*
 * Prepares the device a launcher test runs against by writing files below the scratch root and
 * values under HKEY_LOCAL_MACHINE. A test derives from the fixture, fills in documents, icons or
 * registry entries with the helpers, and then calls the code under test. The file helpers share
 * the root member, while the registry helpers are static and go straight to the registry API.
 */
#pragma once
// A device for the launcher's tests: a scratch root with a start menu, programs
// with and without icons, the shell's configuration document and the registry
// sources, plus the UI dispatcher the services post to.
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/IcoWriter.h"
#include "tests/support/ScratchDeviceRoot.h"

#include "foundation/BString.h"
#include "platform/registry/RegistryApi.h"

#include <gtest/gtest.h>

#include <string>

namespace launchertest {

inline std::u16string Utf16Document(const std::u16string &text)
{
    return u"\xFEFF" + text;
}

class LauncherFixture : public ::testing::Test {
protected:
    // The shell's pages, as its configuration document lists them.
    static constexpr const char16_t *kDocument =
        u"<Trelin><Navigation><PageGroup>"
        u"<Page Name=\"home.page\" Title=\"Home\"><ComponentReference Name=\"icon_selected\" TavraPath=\"previews.tvx\" Component=\"HomePreview\"/></Page>"
        u"<Page Name=\"calls.page\" Title=\"[[calls_title]]\"><ComponentReference Name=\"icon\" TavraPath=\"x.tvx\" Component=\"X\"/>"
        u"<ComponentReference Name=\"icon_selected\" TavraPath=\"previews.tvx\" Component=\"CallsPreview\"/></Page>"
        u"</PageGroup><PageGroup><Page Name=\"hidden.page\" Title=\"Hidden\"/></PageGroup></Navigation></Trelin>";

    void WriteDocument(const std::u16string &text, const char *name = "Windows/trelin.xml")
    {
        const std::u16string bom = Utf16Document(text);
        // The length is passed in bytes, two per char16_t; without it the view would end at the
        // first zero byte, which UTF-16 text in ASCII characters has almost at once.
        root.Write(name, std::string_view(reinterpret_cast<const char *>(bom.data()), bom.size() * 2));
    }

    void WriteIco(const char *relative, std::uint32_t rgb, int frame = 0)
    {
        // The 16 pixel image gets half the frame value, rounded down: frame 4 becomes 2 there, and
        // frame 1 becomes 0.
        root.WriteBytes(relative, testsupport::MakeIco({testsupport::SolidIcoImage(16, rgb, frame / 2),
                                                        testsupport::SolidIcoImage(32, rgb, frame)}));
    }

    static void SetString(const std::u16string &key, const std::u16string &name, const std::u16string &value)
    {
        platform::registry::SetString(platform::registry::HKEY_LOCAL_MACHINE, key, name, value);
    }
    static std::u16string GetString(const std::u16string &key, const std::u16string &name)
    {
        char16_t buffer[512] = {};
        // A failed read returns a marker, so a test can tell a missing value from one that is
        // present but empty.
        if (platform::registry::GetString(platform::registry::HKEY_LOCAL_MACHINE, key, name, buffer, 512) != 0)
            return u"<missing>";
        return buffer;
    }
    // One entry of a registry source.
    static void SetEntry(const std::u16string &key, const std::u16string &slot, const std::u16string &path,
                         const std::u16string &name, const std::u16string &iconPath = u"")
    {
        SetString(key + u"\\" + slot, u"Path", path);
        SetString(key + u"\\" + slot, u"DispName", name);
        // With no icon path nothing is written, so an IconPath set earlier for the same slot
        // stays.
        if (!iconPath.empty())
            SetString(key + u"\\" + slot, u"IconPath", iconPath);
    }

    testsupport::ScratchDeviceRoot root;
    TestUiDispatcher ui;
};

} // namespace launchertest
