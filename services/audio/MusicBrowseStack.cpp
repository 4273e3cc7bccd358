/*
 * Keeps the browsing steps in a list whose back is the top of the stack, shared through the
 * service registry.
 */
#include "services/audio/MusicBrowseStack.h"

#include "services/common/ServiceRegistry.h"

namespace Trelin::Services::AudioManager {

MusicBrowseStack &MusicBrowseStack::Instance()
{
    return ServiceRegistry::Current().Get<MusicBrowseStack>([] { return std::make_unique<MusicBrowseStack>(); });
}

void MusicBrowseStack::Push(const DataPtr &data)
{
    // A null entry is dropped here because Serialize dereferences each entry without a check.
    if (data)
        m_entries.push_back(data);
}

MusicBrowseStack::DataPtr MusicBrowseStack::Peek() const
{
    return m_entries.empty() ? DataPtr() : m_entries.back();
}

MusicBrowseStack::DataPtr MusicBrowseStack::Pop()
{
    if (m_entries.empty())
        return {};
    DataPtr top = m_entries.back();
    // Removal compares pointers, not Values: with A, B, A on the stack, Pop returns A and leaves
    // only B.
    m_entries.remove(top);
    return top;
}

Bstrlib::BString MusicBrowseStack::Serialize() const
{
    Bstrlib::BString out(u"");
    bool first = true;
    for (const DataPtr &entry : m_entries) {
        if (!first)
            out += u"|";
        out += entry->Value;
        first = false;
    }
    return out;
}

} // namespace Trelin::Services::AudioManager
