#pragma once
// Script source compiled to a standard Lua 5.1 chunk, as binary documents and
// libraries carry their scripts. A source that does not compile fails the test.
#include "tests/support/MovieDocumentNode.h"

namespace testsupport {

Blob CompileChunk(const char *source);
// The same behind the 8-byte wide signature that precompiled script files carry.
Blob PrecompiledChunk(const char *source);

} // namespace testsupport
