/*
 * Holds a path and notifies listeners of changes: Assign skips an equal value, while Set notifies
 * regardless. Load first announces the path as written, then replaces it with the one combined
 * with the node's directory.
 */
#include "tavra/include/FilepathProperty.h"

#include "tavra/include/IDeserializerNode.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Path.h"

namespace tavra {

FilepathProperty &FilepathProperty::operator=(const FilepathProperty &other)
{
    if (this != &other)
        Assign(other.m_value);
    return *this;
}

FilepathProperty &FilepathProperty::operator=(const Bstrlib::BString &value)
{
    Assign(value);
    return *this;
}

void FilepathProperty::Set(const Bstrlib::BString &value)
{
    m_value = value;
    Notify();
}

void FilepathProperty::Assign(const Bstrlib::BString &value)
{
    if (m_value == value)
        return;
    m_value = value;
    Notify();
}

bool FilepathProperty::Load(IDeserializerNode &node)
{
    Bstrlib::BString written;
    if (!node.GetValue(NameHash(u"Value"), written))
        return false;
    m_value = written;
    NoteChange();
    OnNotify();
    if (PropertyLiveness *liveness = OnValueChanged.GetExtra()) {
        // A handler may destroy this property, so no member is touched after invoke until the
        // scope reports it alive.
        PropertyLiveness::Scope scope(*liveness);
        OnValueChanged.invoke(written);
        if (!scope.IsAlive())
            return false;
    }
    m_pathAsWritten = written;
    Bstrlib::BString resolved;
    // The resolved path is stored without a second notification.
    if (CombinePath(node.GetDirectory(), written, resolved))
        m_value = resolved;
    return true;
}

} // namespace tavra
