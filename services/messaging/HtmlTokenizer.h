#pragma once
// A streaming HTML tokenizer for mail bodies: start tags, end tags and text, in
// document order. Attributes, comments, declarations and processing
// instructions are read past; character references are left as written. Tag
// names arrive as written (the receiver upper-cases them). Bytes are taken in
// any pieces; Flush delivers what is left.
#include <cstddef>
#include <string>
#include <string_view>

namespace Trelin::messaging {

class HtmlTokenizer {
public:
    class Receiver {
    public:
        virtual void OnStartTag(std::string_view name) = 0;
        virtual void OnEndTag(std::string_view name) = 0;
        virtual void OnText(std::string_view text) = 0;

    protected:
        ~Receiver() = default;
    };

    explicit HtmlTokenizer(Receiver &receiver) : m_receiver(receiver) {}

    void Feed(const char *bytes, std::size_t length);
    void Flush();

private:
    void Run(bool final);
    // The length of the markup at the start of text, 0 when it is incomplete,
    // or npos when the "<" there starts no markup.
    std::size_t Markup(std::string_view text, bool final);

    Receiver &m_receiver;
    std::string m_pending;
};

} // namespace Trelin::messaging
