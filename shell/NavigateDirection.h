/*
 * Gives navigation directions fixed integer values for logs and event listeners.
 */
#pragma once

namespace Trelin {

enum class NavigateDirection : int {
    None = 0,
    Refresh = 1,
    Left = 2,
    Right = 3,
    Front = 4,
    Back = 5,
    Arbitrary = 6,
};

} // namespace Trelin
