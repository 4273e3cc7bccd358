/*
 * Gives bounds-checked, read-only access to the shared items; the returned pointer refers into the
 * vector itself, so later flag changes show through it.
 */
#include "services/machine_status/SettingsItemCollection.h"

#include <stdexcept>

namespace Trelin::Services::CommunicationsSettings {

SettingsItemCollection::~SettingsItemCollection() = default;

const SettingsItem *SettingsItemCollection::GetItem(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_items->size())
        throw std::out_of_range("vector");
    return &(*m_items)[static_cast<std::size_t>(index)];
}

} // namespace Trelin::Services::CommunicationsSettings
