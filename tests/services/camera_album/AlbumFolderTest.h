#pragma once
// The album service's tests over one pictures folder: p0.jpg to p5.jpg, of which
// p3 and p4 cannot be decoded, listed in that order with their index as the first
// property ("...\p2.jpg:2:0:Photo"), the album's registry key made, and a UI
// dispatcher the test runs by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AlbumFiles.h"
#include "platform/registry/RegistryApi.h"
#include "services/camera_album/QxvCameraAlbum.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace albumtest {

class AlbumFolderTest : public ::testing::Test {
protected:
    // Picture i is 64 + i * widthStep pixels wide, so a test can tell them apart.
    explicit AlbumFolderTest(int widthStep = 0) : m_widthStep(widthStep) {}

    void SetUp() override
    {
        ASSERT_TRUE(ui.IsRegistered());
        std::filesystem::remove_all(platform::fs::HostPath(u"\\My Documents"));
        std::vector<std::u16string> lines;
        for (int i = 0; i < 6; ++i) {
            const std::u16string index(1, static_cast<char16_t>(u'0' + i));
            const std::u16string path = InPictures(u"p" + index + u".jpg");
            if (i == 3 || i == 4)
                WriteFile(path, {0xFF, 0xD8, 0, 1, 2, 3, 4, 5, 6, 7});
            else
                WriteFile(path, TwoToneJpeg(64 + m_widthStep * i, 48));
            lines.push_back(path + u":" + index + u":0:Photo");
        }
        WriteMediaList(lines);
        platform::registry::Key key;
        platform::registry::CreateKey(platform::registry::HKEY_LOCAL_MACHINE,
                                      Trelin::Services::CameraAlbum::QxvCameraAlbum::kAlbumKey, key);
        platform::registry::CloseKey(key);
    }

    TestUiDispatcher ui;

private:
    const int m_widthStep;
};

} // namespace albumtest
