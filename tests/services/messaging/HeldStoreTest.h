#pragma once
// The fixture of the services that write off the UI thread in batches and try again
// while a store is held (services/common's BatchWriter under the read marker and
// the draft keeper): the test's own device root (MailStoreTest), what the writer
// says, awaited as it comes, a store file of the root that another writer may hold
// (StoreWriterHold), and whether the last write the store took was made off the
// test's thread.
#include "tests/services/messaging/MailTestStore.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/StoreWriterHold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/window/Window.h"

namespace mailtest {

class HeldStoreTest : public MailStoreTest {
protected:
    // A file of the test's device root ("messages.db", "registry.db").
    std::string RootFile(const std::string &name) const { return root.Path() + "/" + name; }

    // The writer's thread (its LastWriter) made the last write: some write was taken,
    // and not by the thread that handed it over.
    static ::testing::AssertionResult WrittenOffThisThread(std::uint32_t lastWriter)
    {
        if (lastWriter == 0)
            return ::testing::AssertionFailure() << "the store took no write";
        if (lastWriter == platform::window::GetCurrentThreadId())
            return ::testing::AssertionFailure() << "written by the thread that handed it over";
        return ::testing::AssertionSuccess();
    }

    // Made before the writer a test makes, so it hears all it says.
    testsupport::DebugCapture said;
};

} // namespace mailtest
