/*
 * Dialog kinds, and the exit types that results store as ints.
 */
#pragma once

namespace Trelin {

enum class DialogType : int { Custom = 0, Simple = 1 };

enum class DialogExitType : int { OK = 0, Cancel = 1, Other = 2 };

} // namespace Trelin
