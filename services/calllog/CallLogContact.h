#pragma once
// One call of the call history: a copy of the phone's record and the contact
// whose number it is, if any (counted: the entry keeps it alive).
#include <boost/intrusive_ptr.hpp>

#include <mutex>

#include "foundation/BString.h"
#include "foundation/Optional.h"
#include "platform/pim/CallLog.h"
#include "services/common/Time.h"
#include "services/contacts/PoomContact.h"

namespace Trelin::database {

class CallLogContact {
public:
    using ContactPtr = boost::intrusive_ptr<services::contacts::PoomContact>;
    // The record's contact is looked up in the contact store when first asked
    // for (the store throws Trelin::Exception when it cannot start): a history of
    // thousands of calls is read at once, but a list asks only for the rows it shows.
    explicit CallLogContact(const platform::pim::CallLogRecord &record);
    CallLogContact(const CallLogContact &other);
    CallLogContact &operator=(const CallLogContact &) = delete;
    virtual ~CallLogContact();

    // Local times; a zero file time gives the all-zero time.
    Services::Time GetStartTime() const;
    Services::Time GetEndTime() const;
    bool IOMMissedCall() const { return m_record.direction == platform::pim::IOM_MISSED; }
    bool IOMIncomingCall() const { return m_record.direction == platform::pim::IOM_INCOMING; }
    bool IOMOutgoingCall() const { return m_record.direction == platform::pim::IOM_OUTGOING; }
    bool GetOutgoing() const { return (m_record.flags & platform::pim::CALLLOG_OUTGOING) != 0; }
    bool GetConnected() const { return (m_record.flags & platform::pim::CALLLOG_CONNECTED) != 0; }
    bool GetEnded() const { return (m_record.flags & platform::pim::CALLLOG_ENDED) != 0; }
    bool GetRoaming() const { return (m_record.flags & platform::pim::CALLLOG_ROAMING) != 0; }
    // Made on first use (by each copy for itself), then read again freely: a list
    // shows the same entry's number and name each time its row comes back.
    lodrin::optional<Bstrlib::BString> GetNumber() const;
    lodrin::optional<Bstrlib::BString> GetName() const;
    lodrin::optional<Bstrlib::BString> GetNameType() const { return Text(m_record.nameType); }
    lodrin::optional<Bstrlib::BString> GetNote() const { return Text(m_record.note); }
    lodrin::optional<services::contacts::PoomContact *> GetPoomContact() const;
    const ContactPtr &GetContact() const;

    const platform::pim::CallLogRecord &GetRecord() const { return m_record; }

    static void *s_pvSwigType;

private:
    static lodrin::optional<Bstrlib::BString> Text(const std::optional<std::u16string> &text);

    // The number and name texts, once.
    void MakeTexts() const;

    mutable ContactPtr m_contact;
    mutable bool m_contactLooked = false;
    platform::pim::CallLogRecord m_record;
    mutable std::once_flag m_textsMade;
    mutable lodrin::optional<Bstrlib::BString> m_number;
    mutable lodrin::optional<Bstrlib::BString> m_name;
};

} // namespace Trelin::database
