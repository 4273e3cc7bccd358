#pragma once
// Every song of every storage, sorted by title; the title must be requested.
#include "services/audio/store/View.h"

namespace Trelin::Services::AudioManager::amdb {

class View_AllSongs : public View {
public:
    explicit View_AllSongs(const ViewContext &context) : View(context, context.tables.song) {}
    bool checkSortingFields(std::uint32_t mask) const override { return (mask & FID_SONG_TITLE) != 0; }
    int execute(QueryRequest &request) override;
};

} // namespace Trelin::Services::AudioManager::amdb
