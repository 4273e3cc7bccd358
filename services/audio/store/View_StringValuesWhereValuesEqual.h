#pragma once
// The distinct values of one song field over every storage, where the comparison
// fields equal the request's values, sorted.
#include <vector>

#include "services/audio/store/View.h"

namespace Trelin::Services::AudioManager::amdb {

class View_StringValuesWhereValuesEqual : public View {
public:
    View_StringValuesWhereValuesEqual(const ViewContext &context, std::uint32_t field,
                                      std::vector<std::uint32_t> comparisonFields)
        : View(context, context.tables.song), m_field(field), m_fields(std::move(comparisonFields))
    {
    }
    bool checkSortingFields(std::uint32_t mask) const override { return (mask & m_field) != 0; }
    int execute(QueryRequest &request) override;

private:
    std::uint32_t m_field;
    std::vector<std::uint32_t> m_fields;
};

} // namespace Trelin::Services::AudioManager::amdb
