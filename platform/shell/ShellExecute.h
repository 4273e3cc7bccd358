#pragma once
// Opening a path as the shell library does: a shortcut starts its target with its
// arguments, a program starts (both through the program table, from an argument
// vector), a folder or a document is opened, which here is only logged and recorded.
// A missing path or target fails with the platform's error number.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_SHOWNA = 8;

struct ExecuteRecord {
    std::u16string path;      // as asked
    std::u16string opened;    // the target that was started or opened
    std::u16string arguments;
    bool started = false;     // a program was started (else a folder or document was opened)
    int error = 0;            // 0 on success
};

// True on success; *error (when given) gets the platform error of a failure.
bool ShellExecute(std::u16string_view cePath, std::u16string_view verb, std::u16string_view parameters, int show,
                  int *error = nullptr);

// Every ShellExecute of this process, oldest first.
std::vector<ExecuteRecord> ExecuteLog();
void ClearExecuteLog();

} // namespace platform::shell
