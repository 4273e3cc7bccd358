#pragma once
// Events as the system's code uses them: set, reset, waited for, with automatic reset
// (a wait takes the signal, one waiter per set) or manual reset (set until reset).
//
// A named event is shared by every process of the runtime folder: its state lives in
// "events/<name>.state" there and changes are seen through inotify, so a waiter
// blocks in the kernel. As on the phone, an event exists while some handle holds it:
// the first handle of a name that nobody holds makes a new event with the creator's
// reset kind and initial state, and a set with no holder left is lost. Holders are
// counted by shared locks the system drops with their process, so a killed holder
// never keeps an event alive. An unnamed event belongs to this process alone.
#include "platform/process/Waitable.h"

#include <memory>
#include <string_view>

namespace platform::process {

class NamedEvent : public Waitable {
public:
    // Creates the event, or opens it when the name is held already (then the reset
    // kind and the state are the existing event's; alreadyExisted tells). An empty
    // name makes an unnamed event. Null when the runtime folder cannot take it.
    static std::shared_ptr<NamedEvent> Create(std::u16string_view name, bool manualReset, bool initiallySet,
                                              bool *alreadyExisted = nullptr);
    // Opens a named event that some handle holds; null when none does.
    static std::shared_ptr<NamedEvent> Open(std::u16string_view name);

    ~NamedEvent() override;
    NamedEvent(const NamedEvent &) = delete;
    NamedEvent &operator=(const NamedEvent &) = delete;

    // False when the state could not be changed.
    bool Set();
    bool Reset();
    // The state, without taking it.
    bool IsSet();
    bool IsManualReset() const { return m_manual; }

    int WaitDescriptor() override;
    bool TryTake() override;

private:
    struct Local;
    struct Shared;
    explicit NamedEvent(bool manual);

    bool m_manual;
    std::unique_ptr<Local> m_local;
    std::unique_ptr<Shared> m_shared;
};

} // namespace platform::process
