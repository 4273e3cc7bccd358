/*
 * Copies a ticker entry kept in registry values into the reader's record. Init reads the entry
 * that is already there; Start then subscribes to the Id value and switches Enable on, so that
 * each change of Id runs ReadEntry again. Stop undoes both, and the destructor drops a
 * subscription that is still held. Launch starts the program named under the other key with the
 * current Id.
 */
#include "services/rss/RSSReader_Registry.h"

#include "foundation/DebugPrint.h"
#include "platform/process/Program.h"
#include "platform/text/Utf.h"
#include "services/machine_status/registryvalue/PlainConversions.h"
#include "services/rss/TickerKeys.h"
#include "services/rss/TickerProgram.h"

#include <string>

namespace Qxv::Services::RSSReader {

namespace {

using Trelin::Services::RawDword;
using Trelin::Services::RawString;
using Trelin::Services::ReplaceRawDword;
using Trelin::Services::ReplaceRawString;

} // namespace

// The values take the shared keys in their constructors, so both keys must stay declared ahead of
// them in the class: members are built in declaration order.
RSSReader_Registry::RSSReader_Registry()
    : m_messageKey(std::make_shared<RegistryKey>(RegistryKey::RootKey::CurrentUser, kNuvexMessageKey)),
      m_programKey(std::make_shared<RegistryKey>(RegistryKey::RootKey::LocalMachine, kKobTickerKey)),
      m_title(m_messageKey, u"Title", &RawString, &ReplaceRawString),
      m_description(m_messageKey, u"Description", &RawString, &ReplaceRawString),
      m_dateTime(m_messageKey, u"DateTime", &RawString, &ReplaceRawString),
      m_image(m_messageKey, u"Image", &RawString, &ReplaceRawString),
      m_channel(m_messageKey, u"Channel", &RawString, &ReplaceRawString),
      m_id(m_messageKey, u"Id", &RawDword, &ReplaceRawDword),
      m_enable(m_messageKey, u"Enable", &RawDword, &ReplaceRawDword),
      m_launch(m_programKey, u"launch", &RawString, &ReplaceRawString)
{
}

RSSReader_Registry::~RSSReader_Registry()
{
    if (m_watching)
        m_id.OnValueChanged.Disconnect(this, &RSSReader_Registry::ReadEntry);
}

bool RSSReader_Registry::Init(RSSInfo &info)
{
    StartTickerProgram(platform::registry::Key::LocalMachine, kKobTickerKey, u"hidden");
    m_info = &info;
    // Fills the record before Start. It can raise changed from inside Init, so a listener that
    // wants this first entry must be connected earlier.
    ReadEntry();
    return true;
}

void RSSReader_Registry::Start()
{
    // The flag keeps a second Start from connecting twice. Subscribing comes before Enable is
    // written, so an Id change that follows the write finds the handler in place.
    if (!m_watching)
        m_watching = m_id.OnValueChanged.Connect(this, &RSSReader_Registry::ReadEntry);
    m_enable.SetValue(1);
}

void RSSReader_Registry::Stop()
{
    m_enable.SetValue(0);
    if (m_watching)
        m_id.OnValueChanged.Disconnect(this, &RSSReader_Registry::ReadEntry);
    m_watching = false;
}

void RSSReader_Registry::Launch()
{
    const Bstrlib::BString program = m_launch.GetValue();
    if (program.length() == 0)
        return;
    // The Id goes over as decimal text: an Id of 42 gives the command line "42".
    const std::u16string id = platform::text::FromUtf8(std::to_string(m_id.GetValue()));
    platform::process::StartProgram(program.view(), std::u16string_view(id));
}

void RSSReader_Registry::ReadEntry()
{
    if (!m_info)
        return;
    RSSInfo &info = *m_info;
    // Cleared first because the fields below are set only from non-empty values; otherwise a
    // missing value would leave the previous entry's text showing.
    info.strTitle = info.strDescription = info.strOtherInfo = info.strImagePath = Bstrlib::BString();
    const Bstrlib::BString channel = m_channel.GetValue();
    // The record's title is the channel; the entry's own title goes in front of the description
    // below.
    if (channel.length() != 0)
        info.strTitle = channel;
    const Bstrlib::BString title = m_title.GetValue();
    const Bstrlib::BString description = m_description.GetValue();
    if (title.length() != 0 || description.length() != 0)
        info.strDescription = title + description;
    const Bstrlib::BString dateTime = m_dateTime.GetValue();
    if (dateTime.length() != 0)
        info.strOtherInfo = dateTime;
    const Bstrlib::BString image = m_image.GetValue();
    if (image.length() != 0)
        info.strImagePath = image;
    DebugPrint(u"[RSSReader] - get data\r\n");
    DebugPrint(u"\t\tTitle\t\t: (%s)\r\n", static_cast<const char16_t *>(info.strTitle));
    DebugPrint(u"\t\tSum\t\t\t: (%s)\r\n", static_cast<const char16_t *>(info.strDescription));
    DebugPrint(u"\t\tOtherInfo   : (%s)\r\n", static_cast<const char16_t *>(info.strOtherInfo));
    DebugPrint(u"\t\tImage\t\t: (%s)\r\n", static_cast<const char16_t *>(info.strImagePath));
    // An entry with neither title nor description still replaces the record, but listeners are not
    // told.
    if (info.strDescription.length() != 0)
        changed.invoke();
}

} // namespace Qxv::Services::RSSReader
