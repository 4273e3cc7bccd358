/*
 * Answers a request for a song field from the group table. The mask check accepts only the field
 * belonging to the view's type, and execute then borrows the base view's read under the group
 * table's own field.
 */
#include "services/audio/store/View_GroupsOfType.h"

#include "services/audio/store/AmdbLog.h"

namespace Trelin::Services::AudioManager::amdb {

namespace {
std::uint32_t SongFieldOfGroup(std::int32_t type)
{
    switch (type) {
    case 0: return FID_SONG_ALBUM;
    case 1: return FID_SONG_ARTIST;
    case 2: return FID_SONG_GENRE;
    case 3: return FID_SONG_COMPOSER;
    default: return 0;
    }
}
} // namespace

bool View_GroupsOfType::checkSortingFields(std::uint32_t mask) const
{
    if (mask != SongFieldOfGroup(m_groupType)) {
        AmdbLog(u"View_GroupsOfType::checkSortingFields(): Error Field ID:%u", mask);
        return false;
    }
    return true;
}

int View_GroupsOfType::execute(QueryRequest &request)
{
    // Overwrites the caller's first value, because the base compares FID_GROUP_TYPE with it.
    request.values[0].setInteger(m_groupType);
    const std::uint32_t mask = request.externalFieldIds;
    request.externalFieldIds = FID_GROUP_NAME;
    View_TableWhereValuesEqual::execute(request);
    // Callers see their song field again, though values[0] keeps the type.
    request.externalFieldIds = mask;
    return 0;
}

} // namespace Trelin::Services::AudioManager::amdb
