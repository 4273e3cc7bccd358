#pragma once
// The platform's picture picker. There is no one to pick here: the device root's
// folder "\QxvPicker\" stands for the user's choice. The picker answers the device
// path of the first picture file in it (by name); an empty or missing folder is
// the user cancelling. Tests fill the folder and read what was asked.
#include "platform/window/WindowTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::shell {

inline constexpr char16_t kPickerFolder[] = u"\\QxvPicker";

struct PickRequest {
    platform::window::HWND owner = nullptr;
    std::u16string initialFolder; // empty when the caller gave none
};

// False when cancelled, or when the path would not fit the caller's capacity
// (in characters, the terminator included).
bool PickPicture(const PickRequest &request, std::u16string &path, std::size_t capacity);

// The request of the last call in this process, and how many calls there were.
PickRequest LastPickRequest();
unsigned PickRequestCount();

} // namespace platform::shell
