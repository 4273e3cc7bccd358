/*
 * Builds a tree of dialog items, each read from its element or added by name, and localises titles
 * on request.
 */
#include "shell/DialogItem.h"

#include "shell/ConfigurationDeserializer.h"
#include "shell/DialogItemCollection.h"
#include "shell/ShellHost.h"

namespace Trelin {

void *DialogItem::s_pvSwigType = nullptr;
void *DialogItemCollection::s_pvSwigType = nullptr;

DialogItem::DialogItem() = default;

DialogItem::~DialogItem() = default;

void DialogItem::Register(ConfigurationType type, const Bstrlib::BString &name, IConfigurable *child)
{
    std::unique_ptr<IConfigurable> owned(child);
    if (type != ConfigurationType::DialogItem)
        return;
    auto *item = static_cast<DialogItem *>(owned.release());
    item->SetName(name);
    // Ownership stays in this list while the collection only refers to the item, so both must be
    // filled together. Names are not checked for duplicates.
    m_owned.emplace_back(item);
    // Created with the first child, so a null collection means no children.
    if (!m_children)
        m_children = new DialogItemCollection();
    m_children->Append(item);
}

void DialogItem::Accept(ConfigurationDeserializer &deserializer)
{
    deserializer.ReadTitle(m_title);
    deserializer.VisitChildren(*this);
}

void DialogItem::AddChild(const Bstrlib::BString &name) { Register(ConfigurationType::DialogItem, name, new DialogItem()); }

Bstrlib::BString DialogItem::GetTitle() const
{
    ShellHost *host = ShellHost::Get();
    // Looked up on each call; without a host the raw text is returned.
    return host ? host->GetLocalizedString(m_title) : m_title;
}

} // namespace Trelin
