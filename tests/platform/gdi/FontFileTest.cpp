// Fonts of one file at several sizes and styles read it through one descriptor:
// a face never maps its file (a mapping of a file cut under it faults), and no
// face opens the file again.
#include "platform/gdi/Font.h"
#include "platform/gdi/FontFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace platform::gdi;

namespace {

// How many descriptors (and mappings) of the file the process has.
int OpenedAs(const std::string &file)
{
    const std::string wanted = std::filesystem::canonical(file).string();
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        count += std::filesystem::read_symlink(entry.path(), error) == wanted;
    }
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        count += slash != std::string::npos && line.compare(slash, std::string::npos, wanted) == 0;
    }
    return count;
}

std::shared_ptr<Font> Make(int height)
{
    LogFont description;
    description.height = height;
    description.faceName = u"DejaVu Sans";
    return Font::Create(description);
}

TEST(FontFile, FontsOfOneFileShareOneDescriptor)
{
    // Heights in pixels and in cells.
    const int heights[] = {-10, -12, -20, -33, 24};
    std::vector<std::shared_ptr<Font>> fonts;
    for (const int height : heights) {
        fonts.push_back(Make(height));
        ASSERT_TRUE(fonts.back()) << height;
        ASSERT_EQ(fonts.back()->GetFilePath(), fonts.front()->GetFilePath()) << height;
    }
    const std::string file = fonts.front()->GetFilePath();
    EXPECT_EQ(OpenedAs(file), 1);
    // Each face draws at its own size from the shared tables.
    for (std::size_t i = 1; i < fonts.size(); ++i)
        EXPECT_NE(fonts[i]->GetGlyph(U'W').rows, fonts[0]->GetGlyph(U'W').rows) << i;
    fonts.clear();
    EXPECT_EQ(OpenedAs(file), 0);
}

TEST(FontFile, ReplacedFileIsOpenedAfresh)
{
    const std::string original = Make(-12)->GetFilePath();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "trelin-fontfile-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string copy = (folder / "face.ttf").string();
    std::filesystem::copy_file(original, copy);
    const auto first = FontFile::Open(copy);
    ASSERT_TRUE(first);
    EXPECT_EQ(FontFile::Open(copy), first);
    // Another file under the same path: a face opened now must read the new file.
    std::filesystem::remove(copy);
    std::ofstream(copy, std::ios::binary) << "not the same font";
    const auto second = FontFile::Open(copy);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Size(), std::string("not the same font").size());
    std::filesystem::remove_all(folder);
}

TEST(FontFile, RefusesWhatIsNotAFile)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "trelin-fontfile-refusals";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "empty.ttf");
    for (const std::string name : {"missing.ttf", "empty.ttf", ""})
        EXPECT_FALSE(FontFile::Open((folder / name).string())) << name;
    std::filesystem::remove_all(folder);
}

} // namespace
