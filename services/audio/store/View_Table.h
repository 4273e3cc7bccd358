#pragma once
// A whole table in one of its sort orders.
#include <string>

#include "services/audio/store/View.h"

namespace Trelin::Services::AudioManager::amdb {

class View_Table : public View {
public:
    View_Table(const ViewContext &context, const TableSpec &spec, std::size_t sortIndex)
        : View(context, spec), m_sortIndex(sortIndex)
    {
    }
    int execute(QueryRequest &request) override;

protected:
    std::size_t m_sortIndex;
};

} // namespace Trelin::Services::AudioManager::amdb
