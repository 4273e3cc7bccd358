#pragma once
// Character references in HTML text, decoded as a browser decodes them in text
// content: every named reference of HTML (the longest name that matches, the
// legacy ones also without ";"), decimal "&#65;" and hexadecimal "&#x41;" ones
// (";" optional). A number of 0, past U+10FFFF or a surrogate gives U+FFFD;
// 128 to 159 are read as windows-1252. What is no reference stays as written.
// Time is linear in the text: a name is looked for at most 32 units ahead.
#include <string>
#include <string_view>

namespace Trelin::messaging {

class HtmlCharacterReferences final {
public:
    static std::u16string Decode(std::u16string_view text);
};

} // namespace Trelin::messaging
