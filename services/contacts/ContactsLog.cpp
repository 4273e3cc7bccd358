#include "services/contacts/ContactsLog.h"

#include "shell/Application.h"
#include "shell/LogLine.h"

namespace Trelin::services::contacts {

boost::intrusive_ptr<Log::IScopedLog> ContactsLog::At(int level)
{
    Application *application = Application::Existing();
    if (!application)
        return nullptr;
    boost::intrusive_ptr<Log::IScopedLog> log = application->GetScopedLog(Bstrlib::BString(u"Contacts"));
    return log && log->IsEnabled(level) ? log : nullptr;
}

void ContactsLog::Write(int level, std::u16string_view text)
{
    if (boost::intrusive_ptr<Log::IScopedLog> log = At(level))
        LogLine::Write(log, level, text);
}

} // namespace Trelin::services::contacts
