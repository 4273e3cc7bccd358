#pragma once
// The records of a table whose leading sort fields equal the request's values.
#include <vector>

#include "services/audio/store/View.h"

namespace Trelin::Services::AudioManager::amdb {

class View_TableWhereValuesEqual : public View {
public:
    View_TableWhereValuesEqual(const ViewContext &context, const TableSpec &spec, std::size_t sortIndex,
                               std::vector<std::uint32_t> fields)
        : View(context, spec), m_sortIndex(sortIndex), m_fields(std::move(fields))
    {
    }
    int execute(QueryRequest &request) override;

protected:
    std::size_t m_sortIndex;
    std::vector<std::uint32_t> m_fields;
};

} // namespace Trelin::Services::AudioManager::amdb
