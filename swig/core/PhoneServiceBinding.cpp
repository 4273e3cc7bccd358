// The functions Phone_WhyNoCall, Phone_WhyNoText and Phone_IsEmergencyNumber:
// what keeps the phone off its network, as one word a page turns into its
// sentence ("flightmode", "radiooff", "nosim", "nosignal"; "" when nothing does).
#include "foundation/SwigBinding.h"
#include "platform/phone/PhoneService.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;

std::u16string NoServiceText(platform::phone::NoService why)
{
    const std::string_view word = platform::phone::NoServiceWord(why);
    return std::u16string(word.begin(), word.end());
}

std::u16string ScriptWhyNoCall(std::u16string number)
{
    return NoServiceText(platform::phone::WhyNoCall(number));
}
std::u16string ScriptWhyNoText()
{
    return NoServiceText(platform::phone::WhyNoText());
}
bool ScriptIsEmergencyNumber(std::u16string number)
{
    return platform::phone::IsEmergencyNumber(number);
}

const FunctionBinding s_phoneWhyNoCall(Trelin::swig::CoreModule(), "Phone_WhyNoCall", Function<&ScriptWhyNoCall>);
const FunctionBinding s_phoneWhyNoText(Trelin::swig::CoreModule(), "Phone_WhyNoText", Function<&ScriptWhyNoText>);
const FunctionBinding s_phoneEmergencyNumber(Trelin::swig::CoreModule(), "Phone_IsEmergencyNumber",
                                             Function<&ScriptIsEmergencyNumber>);

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkPhoneServiceBinding() {}
