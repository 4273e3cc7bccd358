#pragma once
// A numbered canned query of the store. Each view opens its tables, reads into the
// request's buffers and closes them within one execute.
#include <cstdint>
#include <vector>

#include "platform/cedb/CeDbTypes.h"
#include "services/audio/store/MusicTables.h"
#include "services/audio/store/QueryRequest.h"
#include "services/audio/store/SongTables.h"
#include "services/audio/store/Volume.h"

namespace Trelin::Services::AudioManager::amdb {

// What every view reads through, handed over when the store is initialised.
struct ViewContext {
    Volume &volume;
    const MusicTables &tables;
    const SongTables &storages;
};

class View {
public:
    View(const ViewContext &context, const TableSpec &spec) : m_context(context), m_spec(spec) {}
    virtual ~View() = default;

    virtual bool checkSortingFields(std::uint32_t mask) const;
    virtual std::uint32_t getValidFieldsCount(std::uint32_t mask) const { return m_spec.getValidFieldsCount(mask); }
    virtual std::int32_t getRecordSize(std::uint32_t mask) const { return m_spec.getRecordSize(mask); }
    virtual int execute(QueryRequest &request) = 0;

protected:
    // The comparison values for the fields, from the request's values: an integer
    // field takes an integer value (else 0), a string field a string (else "").
    std::vector<platform::cedb::PropValue> comparisonValues(const QueryRequest &request,
                                                            const std::vector<std::uint32_t> &fields) const;
    platform::cedb::SortOrder orderOf(const std::vector<std::uint32_t> &fields, std::uint32_t keyFlags,
                                      const std::vector<std::uint32_t> &flags) const;
    // Sorts the request's records by a string field with an exact comparison.
    static void sortByText(QueryRequest &request, std::int32_t slot);

    const ViewContext &m_context;
    const TableSpec &m_spec;
};

} // namespace Trelin::Services::AudioManager::amdb
