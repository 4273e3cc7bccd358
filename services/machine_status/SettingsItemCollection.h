#pragma once
// The settings items handed to scripts and list views; shares the manager's
// items, so it stays valid after the manager is gone.
#include <memory>
#include <vector>

#include "foundation/ICollection.h"
#include "services/machine_status/SettingsItem.h"

namespace Trelin::Services::CommunicationsSettings {

class SettingsItemCollection : public ICollection<SettingsItem> {
public:
    explicit SettingsItemCollection(std::shared_ptr<std::vector<SettingsItem>> items) : m_items(std::move(items)) {}

    ~SettingsItemCollection() override;

    int GetCount() override { return static_cast<int>(m_items->size()); }
    // Throws std::out_of_range ("vector") outside 0 .. count - 1.
    const SettingsItem *GetItem(int index) override;

private:
    std::shared_ptr<std::vector<SettingsItem>> m_items;
};

} // namespace Trelin::Services::CommunicationsSettings
