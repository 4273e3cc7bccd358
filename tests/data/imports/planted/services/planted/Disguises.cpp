// Each form below is marked by the comment before it with the forms it may be
// reported as; the self-test requires a finding in each marked span and none
// elsewhere. What the text check missed: aliases, pointers, macros, comments and
// line breaks before "(", one-line bodies.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace planted {

// planted: std::filesystem::remove
bool ByNamespaceAlias(const std::filesystem::path &path)
{
    namespace storage = std::filesystem;
    return storage::remove(path);
}

// planted: std::basic_filebuf::open
std::string ByTypeAlias(const std::string &path)
{
    using Reader = std::ifstream;
    Reader in(path);
    std::string word;
    in >> word;
    return word;
}

// planted: open
int ByFunctionPointer(const char *path)
{
    int (*opener)(const char *, int, ...) = &::open;
    return opener(path, O_RDONLY);
}

using Remover = int (*)(const char *);
// planted in data: unlink rmdir
const Remover removers[] = {&::unlink, &::rmdir};

Remover RemoverAt(int index) { return removers[index]; }

#define PLANTED_OPEN(path)                                                                                   \
    ::open((path), O_WRONLY | O_CREAT, 0600)

// planted: open
int ByContinuedMacro(const char *path) { return PLANTED_OPEN(path); }

// planted: unlink
int ByCommentBeforeParen(const char *path)
{
    return ::unlink /* the old one */ (path);
}

// planted: rename
int ByBlankLineBeforeParen(const char *from, const char *to)
{
    return ::rename

        (from, to);
}

struct OneLine {
    // planted: open
    bool open(const char *path) { return ::open(path, O_RDONLY) >= 0; }
};

bool UseOneLine(const char *path)
{
    OneLine line;
    return line.open(path);
}

} // namespace planted
