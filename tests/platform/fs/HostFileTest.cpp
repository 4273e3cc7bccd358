/*
 * Checks, on real folders below the device root, how the file layer opens, reads, makes, moves,
 * deletes and replaces files when links, FIFOs, folders or oversized files stand at their place.
 * One table of name kinds is run through both writers and readers, which must answer differently:
 * writers refuse links, readers follow them. Results are judged by the refusal code, by the
 * descriptor or flag returned, and by what is then on disk, above all that the folder outside
 * still holds its single, unchanged file. The replacement tests create, write and commit in that
 * order, then count folder entries to catch temporary files left behind.
 */
#include "platform/fs/HostFile.h"

#include "platform/fs/CePath.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/fs/FileKind.h"
#include "platform/fs/FileOperations.h"
#include "platform/fs/ReplacementFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace {

namespace stdfs = std::filesystem;
namespace fs = platform::fs;
using fs::FileRefusal;

// Reads through a plain stream rather than the layer under test, so it is an independent witness.
// A file that cannot be opened gives "", the same as an empty one, so where absence matters the
// tests also ask whether the path exists.
std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder "in" (the folder a reader or writer is confined to) and a folder
// "out" beside it that nothing may write into through "in".
class HostFileTest : public ::testing::Test {
protected:
    // Rebuilds the whole tree from nothing. The table-driven tests call it again for each case, so
    // it has to work on a tree that an earlier case has already changed.
    void SetUp() override
    {
        base = fs::DeviceRoot() + "/hostfile";
        // Links are removed as links here, not followed, so a link left in "in" by an earlier case
        // does not lead the clearing anywhere else.
        stdfs::remove_all(base);
        in = base + "/in";
        out = base + "/out";
        stdfs::create_directories(in + "/sub");
        stdfs::create_directories(out);
        std::ofstream(in + "/sub/plain.txt", std::ios::binary) << "plain";
        std::ofstream(out + "/secret.txt", std::ios::binary) << "outside";
    }
    void TearDown() override
    {
        // With an error code passed, a failed removal does not throw out of the teardown; the next
        // SetUp clears the same folder again.
        std::error_code ignored;
        stdfs::remove_all(base, ignored);
    }

    std::string base, in, out;
};

// What each kind of name below the folder is made as.
struct Kind {
    const char *what;
    // Runs on a freshly built tree. An ASSERT inside one of these returns only from the function
    // itself, so the test body carries on after the failure.
    std::function<void(const std::string &in, const std::string &out)> make;
    const char *relative; // below `in`
};

// The texts double as keys of the expectation maps, which are read with at(): a kind added here
// needs an entry in both maps, or the lookup throws. The climb resolves from in/sub up to in, up
// again to the base, then down to out/secret.txt, with no symbolic link involved.
const Kind kKinds[] = {
    {"a FIFO", [](auto &in, auto &) { ASSERT_EQ(::mkfifo((in + "/sub/fifo").c_str(), 0600), 0); }, "sub/fifo"},
    {"a folder", [](auto &in, auto &) { stdfs::create_directories(in + "/sub/folder"); }, "sub/folder"},
    {"a device node", [](auto &in, auto &) { stdfs::create_symlink("/dev/null", in + "/sub/null"); }, "sub/null"},
    {"a link out in the last part",
     [](auto &in, auto &out) { stdfs::create_symlink(out + "/secret.txt", in + "/sub/outlink"); }, "sub/outlink"},
    {"a link out in a middle folder", [](auto &in, auto &out) { stdfs::create_directory_symlink(out, in + "/outdir"); },
     "outdir/secret.txt"},
    {"a dangling link", [](auto &in, auto &out) { stdfs::create_symlink(out + "/made.txt", in + "/sub/dangling"); },
     "sub/dangling"},
    {"a normal file", [](auto &, auto &) {}, "sub/plain.txt"},
    {"a missing file in a missing folder", [](auto &, auto &) {}, "none/x.txt"},
    {"a climb out of the folder", [](auto &, auto &) {}, "sub/../../out/secret.txt"},
};

TEST_F(HostFileTest, WritersNeverLeaveTheFolderNorOpenAnythingButARegularFile)
{
    // The device node is reached through a symbolic link to /dev/null, so a writer stops at the
    // link and never gets to judge the node. The climb is reported as Link too, although it
    // consists of ".." parts only.
    const std::map<std::string, FileRefusal> expected = {
        {"a FIFO", FileRefusal::NotAFile},
        {"a folder", FileRefusal::NotAFile},
        {"a device node", FileRefusal::Link},
        {"a link out in the last part", FileRefusal::Link},
        {"a link out in a middle folder", FileRefusal::Link},
        {"a dangling link", FileRefusal::Link},
        {"a normal file", FileRefusal::None},
        {"a missing file in a missing folder", FileRefusal::Missing},
        {"a climb out of the folder", FileRefusal::Link},
    };
    // Below a folder, and below the device root by the one rule every writer takes.
    const struct {
        const char *what;
        // Gives both calls one shape: the first takes the folder and the relative name apart, the
        // second takes them joined into one host path.
        std::function<int(const std::string &in, const char *relative, FileRefusal *why)> open;
    } writers[] = {
        {"OpenBelow",
         [](auto &in, auto relative, auto why) {
             return fs::OpenBelow(in, relative, {fs::OpenAccess::Write, true, true, false, 0600}, why);
         }},
        {"OpenFile",
         [](auto &in, auto relative, auto why) {
             return fs::OpenFile(in + "/" + relative, {fs::OpenAccess::Write, true, true, false, 0600}, why);
         }},
    };
    for (const auto &writer : writers) {
        for (const Kind &kind : kKinds) {
            SCOPED_TRACE(std::string(writer.what) + ": " + kind.what);
            // The framework has already run this once for the test; running it per case keeps one
            // kind's links and written files from affecting the next.
            SetUp();
            kind.make(in, out);
            // Starts as a refusal, so a successful open must set None itself for the check below
            // to hold.
            FileRefusal why = FileRefusal::Failed;
            const int fd = writer.open(in, kind.relative, &why);
            EXPECT_EQ(why, expected.at(kind.what)) << fs::Describe(why);
            // Ties the two results together: a descriptor comes back exactly when the reason is
            // None, so a caller may test either.
            EXPECT_EQ(fd >= 0, why == FileRefusal::None);
            if (fd >= 0) {
                EXPECT_EQ(::write(fd, "new", 3), 3);
                ::close(fd);
                // The match must be exact. The normal file held the five bytes "plain"; three
                // bytes written over it without emptying it first would leave "newin".
                EXPECT_EQ(Contents(in + "/" + kind.relative), "new");
            }
            // Nothing outside changed, and nothing was made there.
            EXPECT_EQ(Contents(out + "/secret.txt"), "outside");
            // This is the target of the dangling link: an open that creates files and followed the
            // link would make it here.
            EXPECT_FALSE(stdfs::exists(out + "/made.txt"));
            // Counts entries, so a stray file under an unexpected name is caught as well;
            // secret.txt is the one that belongs.
            EXPECT_EQ(std::distance(stdfs::directory_iterator(out), stdfs::directory_iterator()), 1);
        }
    }
}

TEST_F(HostFileTest, ReadersOpenOnlyRegularFilesWithinTheirLimitAndNeverWait)
{
    // Differs from the writers' map wherever a link or a climb is involved. The link to /dev/null
    // is followed and then refused for what it leads to, and the dangling link counts as a missing
    // file. The climb succeeds because "out" is outside "in" but still below the device root.
    const std::map<std::string, FileRefusal> expected = {
        {"a FIFO", FileRefusal::NotAFile},
        {"a folder", FileRefusal::NotAFile},
        {"a device node", FileRefusal::NotAFile},
        // Readers follow links: the device's programs are linked into the root.
        {"a link out in the last part", FileRefusal::None},
        {"a link out in a middle folder", FileRefusal::None},
        {"a dangling link", FileRefusal::Missing},
        {"a normal file", FileRefusal::None},
        {"a missing file in a missing folder", FileRefusal::Missing},
        {"a climb out of the folder", FileRefusal::None},
    };
    for (const Kind &kind : kKinds) {
        SCOPED_TRACE(kind.what);
        SetUp();
        kind.make(in, out);
        // Filled beforehand to show that a refused read empties the caller's string instead of
        // leaving old bytes that could pass for the file's.
        std::string bytes = "stale";
        const FileRefusal why = fs::ReadWholeFile(in + "/" + kind.relative, 1024, bytes);
        EXPECT_EQ(why, expected.at(kind.what)) << fs::Describe(why);
        if (why == FileRefusal::None)
            EXPECT_EQ(bytes, Contents(in + "/" + kind.relative));
        else
            EXPECT_EQ(bytes, "");
    }
}

TEST_F(HostFileTest, AFileBeyondTheLimitIsRefusedBeforeItIsRead)
{
    // A sparse file of 4 GiB: reading it whole would take that much memory.
    const std::string huge = in + "/huge.bin";
    {
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // Sets the length without writing data. The cast comes before the shift because 4 << 30 is
        // 4294967296, too large for a 32-bit int.
        ASSERT_EQ(::ftruncate(fd, off_t(4) << 30), 0);
        ::close(fd);
    }
    std::string bytes;
    EXPECT_EQ(fs::ReadWholeFile(huge, 1 << 20, bytes), FileRefusal::TooLarge);
    EXPECT_TRUE(bytes.empty());
    FileRefusal why = FileRefusal::None;
    // The limit holds at the opening too: a caller that only wants a descriptor gets -1 for a file
    // of 4 GiB against a limit of 1 MiB.
    EXPECT_EQ(fs::OpenForReading(huge, 1 << 20, &why), -1);
    EXPECT_EQ(why, FileRefusal::TooLarge);

    // At the limit exactly it is read; one byte more is refused.
    std::ofstream(in + "/ten.bin", std::ios::binary) << "0123456789";
    EXPECT_EQ(fs::ReadWholeFile(in + "/ten.bin", 10, bytes), FileRefusal::None);
    EXPECT_EQ(bytes, "0123456789");
    // The string still holds the ten digits from the read before, so finding it empty afterwards
    // proves that the refusal cleared it.
    EXPECT_EQ(fs::ReadWholeFile(in + "/ten.bin", 9, bytes), FileRefusal::TooLarge);
    EXPECT_EQ(bytes, "");
}

TEST_F(HostFileTest, AWriterCreatesPrivateFilesAndRefusesASecondNameOfAFile)
{
    const fs::OpenOptions create{fs::OpenAccess::ReadWrite, true, false, false, 0600};
    FileRefusal why = FileRefusal::Failed;
    const int fd = fs::OpenBelow(in, "sub/new.txt", create, &why);
    ASSERT_GE(fd, 0) << fs::Describe(why);
    struct stat info;
    ASSERT_EQ(::fstat(fd, &info), 0);
    // The mask drops the file type bits, leaving the permissions: 0100600 becomes 0600, readable
    // and writable by the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Opened without O_NONBLOCK left on.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);

    // A hard link to a file outside: writing it would write there.
    stdfs::create_hard_link(out + "/secret.txt", in + "/sub/hard.txt");
    // A hard link is an ordinary regular file in a real folder, so refusing symbolic links would
    // not stop it. It is refused even though this open does not ask for anything to be written
    // yet, and the reason is again Link.
    EXPECT_EQ(fs::OpenBelow(in, "sub/hard.txt", create, &why), -1);
    EXPECT_EQ(why, FileRefusal::Link);
    EXPECT_EQ(Contents(out + "/secret.txt"), "outside");
}

TEST_F(HostFileTest, DevicePathsAreConfinedToTheDeviceRoot)
{
    std::string root, relative;
    ASSERT_TRUE(fs::SplitAtDeviceRoot(in + "/sub/plain.txt", root, relative));
    // The relative part carries no leading slash, so it can be handed on as a name below the root.
    EXPECT_EQ(relative, "hostfile/in/sub/plain.txt");
    EXPECT_FALSE(fs::SplitAtDeviceRoot("/etc/passwd", root, relative));

    stdfs::create_directory_symlink(out, in + "/outdir");
    FileRefusal why = FileRefusal::None;
    const fs::OpenOptions create{fs::OpenAccess::Write, true, false, false, 0600};
    // The file does not exist yet, so what is refused is the linked folder on the way to it; the
    // check on "out" below shows that nothing was created through the link first.
    EXPECT_EQ(fs::OpenInDeviceRoot(in + "/outdir/x.bin", create, &why), -1);
    EXPECT_EQ(why, FileRefusal::Link);
    EXPECT_FALSE(stdfs::exists(out + "/x.bin"));
    EXPECT_EQ(fs::OpenInDeviceRoot("/tmp/x.bin", create, &why), -1);
    const int fd = fs::OpenInDeviceRoot(in + "/sub/y.bin", create, &why);
    EXPECT_GE(fd, 0) << fs::Describe(why);
    if (fd >= 0)
        ::close(fd);
}

// Making folders and removing a file follow no link below the folder: a linked
// folder on the way refuses the whole, before anything is made or removed past it.
TEST_F(HostFileTest, FoldersAreMadeAndFilesRemovedOnlyThroughRealFolders)
{
    stdfs::create_directory_symlink(out, in + "/outdir");
    std::ofstream(in + "/sub/gone.txt") << "";
    struct Case {
        const char *relative;
        // The expected answers of two separate passes over the same paths: first making each as a
        // folder, then removing each as a file. An existing file refuses to become a folder, and a
        // folder refuses to be removed as a file, both with NotAFile.
        FileRefusal made, removed;
    } cases[] = {
        {"sub/new/deeper", FileRefusal::None, FileRefusal::NotAFile},
        {"outdir/new", FileRefusal::Link, FileRefusal::Link},
        {"outdir/secret.txt", FileRefusal::Link, FileRefusal::Link},
        {"sub/gone.txt", FileRefusal::NotAFile, FileRefusal::None},
        {"sub/../../out/made", FileRefusal::Link, FileRefusal::Link},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relative);
        FileRefusal why = FileRefusal::Failed;
        const int fd = fs::MakeFoldersBelow(in, c.relative, &why);
        EXPECT_EQ(why, c.made) << fs::Describe(why);
        // Success hands back an open descriptor that the caller must close; a refusal gives a
        // negative one.
        EXPECT_EQ(fd >= 0, c.made == FileRefusal::None);
        if (fd >= 0)
            ::close(fd);
    }
    EXPECT_TRUE(stdfs::is_directory(in + "/sub/new/deeper"));
    // Must follow the making pass: "sub/new/deeper" is expected to be refused as a folder, which
    // needs the folder to be there.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relative);
        const std::string host = in + "/" + c.relative;
        // The streamed text is evaluated only when the comparison fails, so on a pass the removal
        // is called once.
        EXPECT_EQ(fs::RemoveInDeviceRoot(host), c.removed) << fs::Describe(fs::RemoveInDeviceRoot(host));
    }
    EXPECT_FALSE(stdfs::exists(in + "/sub/gone.txt"));
    // The platform's own delete call (a picture's save clears its place with it)
    // takes the same way.
    EXPECT_FALSE(fs::DeleteFile(in + "/outdir/secret.txt"));
    // So does its move, on either side.
    EXPECT_FALSE(fs::MoveFile(in + "/outdir/secret.txt", in + "/sub/taken.txt"));
    EXPECT_FALSE(fs::MoveFile(in + "/sub/plain.txt", in + "/outdir/put.txt"));
    // Both sides are in real folders here, which shows that the refusals above come from the link
    // and not from moving as such. It also shows plain.txt was still in place after the refused
    // move.
    EXPECT_TRUE(fs::MoveFile(in + "/sub/plain.txt", in + "/sub/moved.txt"));
    EXPECT_EQ(Contents(in + "/sub/moved.txt"), "plain");
    // Made anew because the removing pass above has already deleted it.
    std::ofstream(in + "/sub/gone.txt") << "";
    EXPECT_TRUE(fs::DeleteFile(in + "/sub/gone.txt"));
    EXPECT_EQ(Contents(out + "/secret.txt"), "outside");
    EXPECT_EQ(std::distance(stdfs::directory_iterator(out), stdfs::directory_iterator()), 1);
    EXPECT_EQ(fs::MakeFoldersInDeviceRoot("/tmp/made-outside"), FileRefusal::Link);
}

TEST_F(HostFileTest, AReplacementIsMadeAndRenamedOnlyInARealFolderOfTheRoot)
{
    stdfs::create_directory_symlink(out, in + "/outdir");
    // Leads to a real folder inside "in". Through it the third case would name the same new.bin
    // that the first case commits.
    stdfs::create_directory_symlink(in + "/sub", in + "/inlink");
    struct Case {
        // A device path with backslashes, counted from the device root: \hostfile\in\sub\new.bin
        // is the host's in/sub/new.bin.
        const char16_t *target;
        bool made;
    } cases[] = {
        {u"\\hostfile\\in\\sub\\new.bin", true},
        {u"\\hostfile\\in\\outdir\\secret.txt", false}, // a link out of the root
        {u"\\hostfile\\in\\inlink\\new.bin", false},    // writers follow no link at all
    };
    for (const Case &c : cases) {
        fs::ReplacementFile file;
        EXPECT_EQ(file.Create(c.target), c.made);
        if (c.made) {
            EXPECT_TRUE(file.Write("whole", 5));
            EXPECT_TRUE(file.Commit());
        }
    }
    EXPECT_EQ(Contents(in + "/sub/new.bin"), "whole");
    EXPECT_EQ(Contents(out + "/secret.txt"), "outside");
    EXPECT_EQ(std::distance(stdfs::directory_iterator(out), stdfs::directory_iterator()), 1);
    // The two links stand in "in" itself, not in "sub", so they do not add to this count.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(in + "/sub"), stdfs::directory_iterator()), 2)
        << "plain.txt and new.bin, no temporary file left";
}

// The same below any folder (the runtime folder's state files): a target that is
// a link stays as it was, a link on the way makes nothing, and a committed
// replacement leaves no temporary file.
TEST_F(HostFileTest, AReplacementBelowAFolderFollowsNoLink)
{
    stdfs::create_directory_symlink(out, in + "/outdir");
    stdfs::create_symlink(out + "/secret.txt", in + "/sub/linked.txt");
    struct Case {
        const char *relative;
        bool made;
    } cases[] = {
        {"sub/plain.txt", true},
        {"fresh.txt", true},
        {"outdir/secret.txt", false},
        {"sub/missing/x.txt", false},
        {"sub/..", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relative);
        fs::ReplacementFile file;
        // Refusal comes at creation, before there is anything to write. Besides the linked and the
        // missing folder, a name ending in ".." and an empty name are refused, as neither names a
        // file.
        ASSERT_EQ(file.CreateBelow(in, c.relative), c.made);
        if (c.made) {
            EXPECT_TRUE(file.Write("new", 3));
            EXPECT_TRUE(file.Commit());
            EXPECT_EQ(Contents(in + "/" + c.relative), "new");
        }
    }
    // Renamed over, the link itself is replaced: its target outside is untouched.
    fs::ReplacementFile file;
    ASSERT_TRUE(file.CreateBelow(in, "sub/linked.txt"));
    EXPECT_EQ(Contents(out + "/secret.txt"), "outside") << "nothing is written before the commit";
    EXPECT_TRUE(file.Write("mine", 4));
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Contents(out + "/secret.txt"), "outside");
    EXPECT_EQ(Contents(in + "/sub/linked.txt"), "mine");
    // The two are plain.txt and linked.txt, now a regular file; fresh.txt was made one folder up.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(in + "/sub"), stdfs::directory_iterator()), 2);
    EXPECT_EQ(std::distance(stdfs::directory_iterator(out), stdfs::directory_iterator()), 1);
}

} // namespace

namespace {

// A large replacement file is flushed while it is written: what it holds at the
// commit is every byte written since it was made or emptied, in order, and one
// dropped or emptied while flushes run leaves nothing of itself.
TEST_F(HostFileTest, ALargeReplacementIsWholeWhateverItsFlushesMeet)
{
    std::string block(1 << 20, '\0');
    // Refills the shared block in place and returns a copy, so right after a call the block itself
    // still holds the same bytes. Blocks with different numbers less than 253 apart differ at
    // every position, since 7 times the gap is then no multiple of 253; a lost, repeated or
    // swapped block therefore shows.
    auto fill = [&block](std::size_t index) {
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((index * 7 + i * 13) % 253);
        return block;
    };
    struct Case {
        const char *name;
        // With 9 here and 0 after, nine mebibytes are written and dropped, and the committed file
        // must be just the three bytes "end".
        std::size_t before; // mebibytes written, then the file emptied (0: not emptied)
        std::size_t after;  // mebibytes written last
        bool commit;
    } cases[] = {
        {"committed", 0, 10, true},
        {"emptied after flushes, then committed", 9, 9, true},
        {"emptied, then a small rest", 9, 0, true},
        {"dropped while flushing", 0, 9, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = in + "/sub/large.bin";
        // The cases share one tree, so the file committed by the case before has to go, or the
        // dropped case would find it and fail.
        stdfs::remove(target);
        std::string expected;
        {
            // Lives in a scope of its own, so it is destroyed before the disk is examined; without
            // a commit, that is how the last case drops it.
            fs::ReplacementFile file;
            ASSERT_TRUE(file.CreateBelow(in, "sub/large.bin"));
            for (std::size_t i = 0; i < c.before; ++i)
                ASSERT_TRUE(file.Write(fill(i).data(), block.size()));
            if (c.before > 0) {
                ASSERT_TRUE(file.Truncate());
            }
            for (std::size_t i = 0; i < c.after; ++i) {
                // Numbers from 100 up keep these blocks different from those written before the
                // emptying (0 to 8), so old bytes that survived it cannot match. Block 100 starts
                // with 700 % 253 = 194.
                ASSERT_TRUE(file.Write(fill(100 + i).data(), block.size()));
                expected += block;
            }
            ASSERT_TRUE(file.Write("end", 3));
            expected += "end";
            if (c.commit) {
                ASSERT_TRUE(file.Commit());
            }
        }
        // Comparing inside EXPECT_TRUE means a mismatch prints the short message and not two
        // strings of some ten mebibytes.
        if (c.commit)
            EXPECT_TRUE(Contents(target) == expected) << "the file differs from what was written";
        else
            EXPECT_FALSE(stdfs::exists(target));
        EXPECT_EQ(std::distance(stdfs::directory_iterator(in + "/sub"), stdfs::directory_iterator()), c.commit ? 2 : 1)
            << "plain.txt and the target, no temporary file left";
    }
}

} // namespace
