/*
 * Turns a location number into the start of one fixed program; the text parameter is unnamed
 * because nothing here reads it.
 */
#include "operators/ambrel/Ambrel.h"

#include <string>
#include <vector>

#include "platform/process/Program.h"

namespace Trelin::Operators::Ambrel {

void Ambrel::NavigateTo(int location, const Bstrlib::BString &)
{
    // Each command line is one argument: the folder's name holds a blank.
    switch (location) {
    case AmbrelLocation::CallPlan:
        platform::process::StartProgram(u"\\Application Data\\KOV_APP\\KOV_CALLPLAN.exe", std::vector<std::u16string>{});
        return;
    case AmbrelLocation::DeviceStatus:
        platform::process::StartProgram(u"\\Application Data\\KOV_APP\\KOV_OPT.exe", std::vector<std::u16string>{u"MYPHONE"});
        return;
    case AmbrelLocation::MyDocuments:
        platform::process::StartProgram(u"fexplore.exe", std::vector<std::u16string>{u"\\My Documents"});
        return;
    // HomeTab (2) ends up here together with unknown numbers, so a script that passes it sees
    // neither a program nor an error.
    default:
        return;
    }
}

} // namespace Trelin::Operators::Ambrel
