#pragma once
// Starts the outside ticker program that a registry value names, with one
// command line; nothing when the value is missing or empty. The outcome of the
// start is not the reader's concern.
#include "foundation/BString.h"
#include "platform/registry/RegistryTypes.h"

namespace Qxv::Services::RSSReader {

void StartTickerProgram(platform::registry::Key root, const char16_t *key, const Bstrlib::BString &commandLine);

} // namespace Qxv::Services::RSSReader
