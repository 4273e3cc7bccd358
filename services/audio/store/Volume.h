#pragma once
// The music engine's library volume as the store mounts it: an existing volume
// only, never made by the shell.
#include <memory>
#include <string>
#include <vector>

#include "platform/cedb/CeVolume.h"

namespace Trelin::Services::AudioManager::amdb {

class Volume {
public:
    bool mount(const std::u16string &cePath);
    void unmount();
    bool isMounted() const { return m_volume != nullptr; }
    platform::cedb::CeVolume *get() const { return m_volume.get(); }

    bool createDatabase(const std::u16string &name, const std::vector<std::uint32_t> &propIds,
                        const std::vector<platform::cedb::SortOrder> &sortOrders);

private:
    std::unique_ptr<platform::cedb::CeVolume> m_volume;
};

} // namespace Trelin::Services::AudioManager::amdb
