#pragma once
// The list generators of the music pages: songs, the group tree and playlists,
// each shown as one library character per record. Both templates are instantiated
// whole here, so every member is compiled once in the service.
#include "services/audio/MusicInfo.h"
#include "services/audio/MusicTreeInfo.h"
#include "services/audio/PlaylistInfo.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"

namespace tavra {

extern template class ItemGeneratorBase<Trelin::database::MusicInfo>;
extern template class LibraryGenerator<Trelin::database::MusicInfo>;
extern template class ItemGeneratorBase<Trelin::database::MusicTreeInfo>;
extern template class LibraryGenerator<Trelin::database::MusicTreeInfo>;
extern template class ItemGeneratorBase<Trelin::database::PlaylistInfo>;
extern template class LibraryGenerator<Trelin::database::PlaylistInfo>;

} // namespace tavra
