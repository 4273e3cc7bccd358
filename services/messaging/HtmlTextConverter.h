#pragma once
// HTML mail text to readable plain text: the head, style sheets and text at the
// document level are dropped; line-breaking elements become line breaks, and
// headings, paragraphs, list items, block quotes and table rows start a line of
// their own; table cells become blanks, runs of white space one blank; every
// character reference is decoded as a browser does (HtmlCharacterReferences, a
// no-break space becoming a blank that does not collapse) and the result trimmed.
// One converter per document.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/BString.h"
#include "services/messaging/HtmlTokenizer.h"

namespace Trelin::messaging {

class HtmlTextConverter final : private HtmlTokenizer::Receiver {
public:
    // The text is appended to output; null: nothing is appended.
    explicit HtmlTextConverter(Bstrlib::BString *output);
    virtual ~HtmlTextConverter();
    HtmlTextConverter(const HtmlTextConverter &) = delete;
    HtmlTextConverter &operator=(const HtmlTextConverter &) = delete;

    bool Convert(const char *utf8, std::size_t length);

private:
    struct OpenTag {
        std::u16string name;
        bool emit;
        bool skip;
    };

    void OnStartTag(std::string_view name) override;
    void OnEndTag(std::string_view name) override;
    void OnText(std::string_view text) override;

    void AppendPendingText();
    void AppendLineBreak();
    void AppendCollapsed(std::u16string_view text);

    Bstrlib::BString *m_output;
    std::u16string m_text;
    // The text since the last tag, as written, to be decoded as one run.
    std::string m_pendingText;
    HtmlTokenizer m_tokenizer;
    std::vector<OpenTag> m_open;
};

} // namespace Trelin::messaging
