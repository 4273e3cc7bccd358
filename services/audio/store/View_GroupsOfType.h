#pragma once
// The names of one group type (album, artist, genre or composer) as the engine
// keeps them in "group_info"; the request must ask for exactly that song field.
#include "services/audio/store/View_TableWhereValuesEqual.h"

namespace Trelin::Services::AudioManager::amdb {

class View_GroupsOfType : public View_TableWhereValuesEqual {
public:
    View_GroupsOfType(const ViewContext &context, std::int32_t groupType)
        : View_TableWhereValuesEqual(context, context.tables.groups, 0, {FID_GROUP_TYPE}), m_groupType(groupType)
    {
    }
    bool checkSortingFields(std::uint32_t mask) const override;
    std::uint32_t getValidFieldsCount(std::uint32_t mask) const override
    {
        return m_context.tables.song.getValidFieldsCount(mask);
    }
    std::int32_t getRecordSize(std::uint32_t mask) const override { return m_context.tables.song.getRecordSize(mask); }
    int execute(QueryRequest &request) override;

private:
    std::int32_t m_groupType;
};

} // namespace Trelin::Services::AudioManager::amdb
