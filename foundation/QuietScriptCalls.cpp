/*
 * Counts the live QuietScriptCalls objects per thread, so nested ones keep Active true until the
 * last goes.
 */
#include "foundation/QuietScriptCalls.h"

namespace lodrin {

namespace {
thread_local int t_depth = 0;
} // namespace

QuietScriptCalls::QuietScriptCalls() noexcept { ++t_depth; }

QuietScriptCalls::~QuietScriptCalls() { --t_depth; }

bool QuietScriptCalls::Active() noexcept { return t_depth > 0; }

} // namespace lodrin
