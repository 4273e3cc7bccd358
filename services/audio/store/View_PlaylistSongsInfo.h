#pragma once
// The songs of one playlist in playlist order, as song records: each row's file
// looked up in every storage; a file in none still gives a record with the row's
// path and title.
#include "services/audio/store/View.h"

namespace Trelin::Services::AudioManager::amdb {

class View_PlaylistSongsInfo : public View {
public:
    explicit View_PlaylistSongsInfo(const ViewContext &context) : View(context, context.tables.song) {}
    bool checkSortingFields(std::uint32_t mask) const override { return (mask & FID_SONG_TITLE) != 0; }
    int execute(QueryRequest &request) override;
};

} // namespace Trelin::Services::AudioManager::amdb
