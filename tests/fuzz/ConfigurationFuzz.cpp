// The configuration document comes from outside: any bytes must either be refused
// or read into the shell's object model (or stop with its error) without leaving
// their buffers, exhausting the stack or keeping what they made.
#include "foundation/XmlDocument.h"
#include "shell/ConfigurationDeserializer.h"
#include "shell/DialogManager.h"
#include "shell/Navigation.h"
#include "shell/PreloadImage.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The application's part of the document.
class Root : public Trelin::IConfigurable {
public:
    void Register(Trelin::ConfigurationType type, const Bstrlib::BString &, IConfigurable *child) override
    {
        std::unique_ptr<IConfigurable> owned(child);
        if (type == Trelin::ConfigurationType::Navigation)
            navigation.reset(static_cast<Trelin::Navigation *>(owned.release()));
        else if (type == Trelin::ConfigurationType::DialogManager)
            dialogs.reset(static_cast<Trelin::DialogManager *>(owned.release()));
        else if (type == Trelin::ConfigurationType::PreloadImage)
            preloads.emplace_back(static_cast<Trelin::PreloadImage *>(owned.release()));
    }
    void Accept(Trelin::ConfigurationDeserializer &deserializer) override
    {
        deserializer.ReadApplication(startMovie);
        deserializer.VisitChildren(*this);
    }
    lodrin::URL startMovie;
    std::unique_ptr<Trelin::Navigation> navigation;
    std::unique_ptr<Trelin::DialogManager> dialogs;
    std::vector<std::unique_ptr<Trelin::PreloadImage>> preloads;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto document = std::make_shared<lodrin::XmlDocument>();
    if (!document->Parse(data, size))
        return 0;
    rapidxml::xml_node<char> *element = document->Document().first_node();
    if (!element)
        return 0;
    Trelin::ConfigurationDeserializer deserializer(lodrin::XmlNode(document, element));
    Root root;
    try {
        root.Accept(deserializer);
    } catch (const std::runtime_error &) {
        // "deserialization error", or a location that cannot be made absolute.
    }
    return 0;
}
