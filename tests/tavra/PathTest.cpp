/*
 * Checks path handling against tables of inputs with their exact results, and folder creation
 * against a real folder on disk. The text functions answer through an output argument, and the
 * return value tells only whether they could work. A null pointer is the one input expected to be
 * refused; empty text is an ordinary path.
 */
#include "tavra/include/Path.h"

#include "tests/support/MovieDocumentFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::u16string Text(const Bstrlib::BString &s)
{
    // The length comes from the string itself, so the comparison does not depend on where a
    // terminator stands.
    return std::u16string(s, size_t(s.length()));
}

TEST(PathTest, SplitPath)
{
    struct Case {
        const char16_t *path;
        const char16_t *drive, *directory, *fileName, *extension;
    };
    // A directory keeps its closing separator and a drive its colon, while an extension loses its
    // dot. The last dot decides: "archive.tar.gz" gives "archive.tar" and "gz". A dot in a folder
    // name, as in "\a.d\file", starts no extension.
    const Case cases[] = {
        {u"\\a\\b\\c.txt", u"", u"\\a\\b\\", u"c", u"txt"},
        {u"c.txt", u"", u"", u"c", u"txt"},
        {u"C:\\x\\y.z", u"C:", u"\\x\\", u"y", u"z"},
        {u"/m/movie.tavra", u"", u"/m/", u"movie", u"tavra"},
        {u"\\a.d\\file", u"", u"\\a.d\\", u"file", u""},
        {u"\\dir\\", u"", u"\\dir\\", u"", u""},
        {u"\\x\\archive.tar.gz", u"", u"\\x\\", u"archive.tar", u"gz"},
        {u"", u"", u"", u"", u""},
        {u"C:", u"C:", u"", u"", u""},
        // The path ends at a ":" after the drive; the extension runs to the end of the text.
        {u"\\s\\f.txt:stream", u"", u"\\s\\", u"f", u"txt:stream"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        tavra::PathParts parts;
        ASSERT_TRUE(tavra::SplitPath(c.path, parts));
        EXPECT_EQ(Text(parts.drive), c.drive);
        EXPECT_EQ(Text(parts.directory), c.directory);
        EXPECT_EQ(Text(parts.fileName), c.fileName);
        EXPECT_EQ(Text(parts.extension), c.extension);
    }
    tavra::PathParts parts;
    EXPECT_FALSE(tavra::SplitPath(nullptr, parts));
}

TEST(PathTest, RemoveFileSpec)
{
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"\\a\\b\\c.txt", u"\\a\\b\\"},
        {u"c.txt", u""},
        {u"C:\\x\\y.z", u"C:\\x\\"},
        {u"\\Movies\\home.tavra", u"\\Movies\\"},
        {u"a/b\\c", u"a/b\\"},
    };
    for (const auto &[path, expected] : cases) {
        // Starts with text in it so that "c.txt", whose folder is empty, shows the result being
        // overwritten and not just left alone.
        Bstrlib::BString result(u"old");
        ASSERT_TRUE(RemoveFileSpec(path, result));
        EXPECT_EQ(Text(result), expected);
    }
    Bstrlib::BString untouched(u"keep");
    EXPECT_FALSE(RemoveFileSpec(nullptr, untouched));
    // A refused call must leave the caller's string as it was.
    EXPECT_TRUE(untouched == u"keep");
}

TEST(PathTest, CombinePath)
{
    struct Case {
        const char16_t *base, *relative, *result;
    };
    // The base loses what follows its last "\" and the relative path is appended, less one leading
    // ".\": "\m\x" with ".\.\a" gives "\m\.\a". A ".." stays unresolved, and a relative path with
    // a root or drive replaces the base.
    const Case cases[] = {
        {u"\\m\\movie.tavra", u".\\img\\a.png", u"\\m\\img\\a.png"},
        {u"\\m\\movie.tavra", u"\\abs\\a.png", u"\\abs\\a.png"},
        {u"\\m\\movie.tavra", u"/abs/a.png", u"/abs/a.png"},
        {u"\\m\\movie.tavra", u"D:\\a.png", u"D:\\a.png"},
        {u"movie.tavra", u"img\\a.png", u"img\\a.png"},
        {u"\\m\\", u"a.png", u"\\m\\a.png"},
        {u"\\m\\sub\\", u"..\\a.png", u"\\m\\sub\\..\\a.png"},
        // Only "\" ends the base's folder.
        {u"/m/movie.tavra", u"a.png", u"a.png"},
        {u"\\m\\x", u".\\.\\a", u"\\m\\.\\a"},
        {u"\\m\\x", u"", u"\\m\\"},
    };
    for (const Case &c : cases) {
        Bstrlib::BString result;
        ASSERT_TRUE(tavra::CombinePath(c.base, c.relative, result));
        EXPECT_EQ(Text(result), c.result);
    }
}

TEST(PathTest, CreateDirectoryRecursive)
{
    testsupport::MovieDocumentFolder folder;
    namespace fs = std::filesystem;

    EXPECT_TRUE(CreateDirectoryRecursive(folder.EnginePath(u"a\\b\\c\\file.txt").c_str()));
    EXPECT_TRUE(fs::is_directory(folder.HostPath("a/b/c")));
    EXPECT_FALSE(fs::exists(folder.HostPath("a/b/c/file.txt")));

    // Already there, one more level, and a last part without separator (a file name).
    EXPECT_TRUE(CreateDirectoryRecursive(folder.EnginePath(u"a\\b\\c\\x").c_str()));
    // The closing separator makes d a folder to create; without it d would count as a file name,
    // like x above.
    EXPECT_TRUE(CreateDirectoryRecursive(folder.EnginePath(u"a\\b\\d\\").c_str()));
    EXPECT_TRUE(fs::is_directory(folder.HostPath("a/b/d")));
    EXPECT_FALSE(fs::exists(folder.HostPath("a/b/c/x")));

    EXPECT_FALSE(CreateDirectoryRecursive(nullptr));
}

} // namespace
