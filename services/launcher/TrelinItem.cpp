/*
 * Launches a page of the shell by leaving a command line in the registry for it, and shows a
 * page's preview by attaching a component to a scene node. Launch relies on the page name, Attach
 * on the library and component names, all set beforehand through SetPage.
 */
#include "services/launcher/TrelinItem.h"

#include "foundation/DebugPrint.h"
#include "platform/registry/RegistryApi.h"
#include "services/launcher/ShellPageNames.h"
#include "tavra/include/Component.h"

namespace Qxv::Services::Launcher {

bool TrelinItem::Launch()
{
    // The name goes into a command line the shell runs: anything but a page of its
    // own document could carry further options.
    if (m_pageName.length() > kMaxPageNameLength) {
        DebugPrint(u"[TrelinItem::Launch] page name of %d characters refused", m_pageName.length());
        return false;
    }
    // The document is read again at each launch, so a page that has left it since the list was
    // built is refused. An empty name is refused here too.
    if (!IsShellPageName(m_pageName)) {
        DebugPrint(u"[TrelinItem::Launch] \"%ls\" is not a page of the shell", static_cast<const char16_t *>(m_pageName));
        return false;
    }
    namespace reg = platform::registry;
    reg::Key key = reg::Key::Null;
    if (reg::CreateKey(reg::HKEY_CURRENT_USER, kCommandKey, key) != reg::ERROR_SUCCESS)
        return false;
    const Bstrlib::BString command = Bstrlib::BString(kCommandPrefix) + m_pageName;
    const reg::Status status = reg::SetValue(key, kCommandValue, reg::REG_SZ,
                                             reinterpret_cast<const std::uint8_t *>(static_cast<const char16_t *>(command)),
                                             std::uint32_t(command.length()) * 2);
    // The status is kept aside so that the key is closed whether or not the write succeeded.
    reg::CloseKey(key);
    return status == reg::ERROR_SUCCESS;
}

bool TrelinItem::Attach(tavra::Node *node)
{
    if (!node)
        return false;
    auto *component = new tavra::Component;
    component->SetSmartComponent(true);
    component->SetIndependentNamespace(true);
    // Until the node accepts the component it belongs to this method, which must delete it on
    // refusal. After that it is not deleted here, so a false from the last call leaves it
    // attached.
    if (!node->Attach(component)) {
        delete component;
        return false;
    }
    return component->SetComponentClipCharacter(m_libraryName, m_componentName);
}

} // namespace Qxv::Services::Launcher
