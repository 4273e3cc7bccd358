/*
 * Owns the mounted volume and creates databases in it. The pointer is the only state: it is set by
 * a successful mount, cleared by unmount, and tested before a database is created.
 */
#include "services/audio/store/Volume.h"

#include "services/audio/store/AmdbLog.h"

namespace Trelin::Services::AudioManager::amdb {

bool Volume::mount(const std::u16string &cePath)
{
    AmdbLog(u"Volume::mount()");
    // Any earlier volume is let go first, so a failed mount leaves nothing mounted rather than the
    // old volume.
    unmount();
    std::uint32_t error = 0;
    m_volume = platform::cedb::CeVolume::Mount(cePath, error);
    if (!m_volume) {
        AmdbLog(u"CeMountDBVolEx Failed:%u", error);
        AmdbLog(u"Failed to mount %s !", cePath.c_str());
        return false;
    }
    return true;
}

void Volume::unmount()
{
    if (!m_volume)
        return;
    AmdbLog(u"Volume::unmount()");
    m_volume.reset();
}

bool Volume::createDatabase(const std::u16string &name, const std::vector<std::uint32_t> &propIds,
                            const std::vector<platform::cedb::SortOrder> &sortOrders)
{
    // Checked before the volume, so too many fields are reported even when unmounted; exactly
    // kMaxProperties is still accepted.
    if (propIds.size() > platform::cedb::kMaxProperties) {
        AmdbLog(u"Volume::createDatabase(): Too many fields ! %u/%u", static_cast<unsigned>(propIds.size()),
                static_cast<unsigned>(platform::cedb::kMaxProperties));
        return false;
    }
    if (!m_volume) {
        AmdbLog(u"Volume::createDatabase(): unmounted");
        return false;
    }
    // Longer names are cut to 127 characters: one of 130 loses its last three, and names differing
    // only there become the same.
    const std::uint32_t error = m_volume->CreateDatabase(name.substr(0, 127), propIds, sortOrders);
    if (error != platform::cedb::ERROR_SUCCESS) {
        AmdbLog(u"Volume::createDatabase() : CeCreateDatabaseWithProps Failed : %u", error);
        return false;
    }
    return true;
}

} // namespace Trelin::Services::AudioManager::amdb
