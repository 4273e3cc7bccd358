#pragma once
// The songs of every storage whose comparison fields equal the request's values,
// sorted by album and track (album-less songs last, by title) when those fields
// are requested, else by title when it is.
#include <vector>

#include "services/audio/store/View.h"

namespace Trelin::Services::AudioManager::amdb {

class View_SongsWhereValuesEqual : public View {
public:
    View_SongsWhereValuesEqual(const ViewContext &context, std::vector<std::uint32_t> fields, std::uint32_t keyFlags,
                               std::vector<std::uint32_t> flags)
        : View(context, context.tables.song), m_fields(std::move(fields)), m_keyFlags(keyFlags),
          m_flags(std::move(flags))
    {
    }
    int execute(QueryRequest &request) override;
    // The album/track/title order of the song views.
    static void sortSongs(QueryRequest &request, const TableSpec &spec);

private:
    std::vector<std::uint32_t> m_fields;
    std::uint32_t m_keyFlags;
    std::vector<std::uint32_t> m_flags;
};

} // namespace Trelin::Services::AudioManager::amdb
