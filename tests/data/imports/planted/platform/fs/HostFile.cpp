// Named as the door: its calls are allowed, though it shares a unity batch with the
// planted files, so a batch's import is placed on the file that makes it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace planted {

int DoorOpens(int folder, const char *name) { return ::openat(folder, name, O_RDONLY | O_NOFOLLOW); }

int DoorRemoves(int folder, const char *name) { return ::unlinkat(folder, name, 0); }

} // namespace planted
