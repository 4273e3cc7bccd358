/*
 * Supplies the fixture on which both the bootstrap and the HTTP client tests are built.
 * MakeBootstrap creates a bootstrap with given identities and connects it to the Recorder, which
 * keeps statuses and completions in one list so that their relative order can be compared. The
 * dispatcher and the authority belong to the process and are shared by all tests, while the
 * recorder is new for each.
 */
#pragma once
// What the bootstrap tests share: the process's UI dispatcher and device, a test
// certificate authority the platform trusts while the program runs, and a
// bootstrap whose events are recorded as they fire.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "operators/dravik/CDravikBootstrap.h"
#include "platform/net/Internet.h"
#include "tests/support/LoopbackTlsServer.h"
#include "tests/support/NetTestProgram.h"

namespace dravikTest {

using namespace Trelin::Services::DravikBootstrap;
using Trelin::Services::HTTP::CDravikHTTPClient;

class FixedIdentities : public IDeviceIdentitySource {
public:
    explicit FixedIdentities(DeviceIdentities identities) : m_identities(std::move(identities)) {}
    DeviceIdentities Read() override { return m_identities; }

private:
    DeviceIdentities m_identities;
};

// One event of the bootstrap: a status (OnStatus) or a completion text.
struct Event {
    bool completion = false;
    int status = 0;
    std::u16string text;
    // Compares all three fields, so Completion(u"Closed") never equals a status event.
    bool operator==(const Event &) const = default;
};

inline Event Status(int status) { return {false, status, {}}; }
inline Event Completion(std::u16string text) { return {true, 0, std::move(text)}; }

// Used by googletest to print failed comparisons. The text is narrowed unit by unit, so characters
// beyond ASCII come out garbled in the message.
inline std::ostream &operator<<(std::ostream &out, const Event &event)
{
    if (event.completion)
        return out << "completion(" << std::string(event.text.begin(), event.text.end()) << ")";
    return out << "status(" << event.status << ")";
}

class Recorder {
public:
    void Attach(CDravikBootstrap &bootstrap)
    {
        bootstrap.OnStatus.Connect(this, &Recorder::OnStatus);
        bootstrap.OnCompletion.Connect(this, &Recorder::OnCompletion);
    }
    void OnStatus(int status) { events.push_back(Status(status)); }
    void OnCompletion(Bstrlib::BString text) { events.push_back(Completion(std::u16string(text.view()))); }
    bool Completed() const
    {
        for (const Event &event : events) {
            if (event.completion)
                return true;
        }
        return false;
    }
    bool Has(const Event &wanted) const
    {
        for (const Event &event : events) {
            if (event == wanted)
                return true;
        }
        return false;
    }

    std::vector<Event> events;
};

class DravikFixture : public ::testing::Test {
protected:
    // Runs once for each test suite built on this fixture, before its first test.
    static void SetUpTestSuite()
    {
        // The static local makes one authority for the whole process, however many suites run. It
        // is never deleted, so it outlives every test that uses its certificates.
        static testsupport::TestAuthority *const authority = new testsupport::TestAuthority();
        s_authority = authority;
        platform::net::SetTrustedAuthorities(authority->AuthorityFile());
    }

    std::unique_ptr<CDravikBootstrap> MakeBootstrap(DeviceIdentities identities = {})
    {
        // The source dies when this function returns, so the bootstrap may use the pointer only
        // while it is being constructed.
        FixedIdentities source(std::move(identities));
        auto bootstrap = std::make_unique<CDravikBootstrap>(nullptr, &source);
        // Connected after construction: events raised by the constructor itself are not recorded.
        // The recorder is a fixture member and outlives a bootstrap held in a test's local
        // variable.
        recorder.Attach(*bootstrap);
        return bootstrap;
    }

    bool RunUntil(const std::function<bool()> &done) { return ui.RunUntil(done); }

    static const testsupport::TestAuthority &Authority() { return *s_authority; }

    // A reference to the process's one dispatcher, so work still queued when a test ends could run
    // during the next.
    TestUiDispatcher &ui = testsupport::NetTestProgram::Ui();
    Recorder recorder;
    inline static testsupport::TestAuthority *s_authority = nullptr;
};

} // namespace dravikTest
