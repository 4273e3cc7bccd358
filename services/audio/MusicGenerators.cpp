/*
 * Holds the explicit instantiation definitions that the header's extern template declarations
 * refer to, so units including that header link against these copies.
 */
#include "services/audio/MusicGenerators.h"

namespace tavra {

template class ItemGeneratorBase<Trelin::database::MusicInfo>;
template class LibraryGenerator<Trelin::database::MusicInfo>;
template class ItemGeneratorBase<Trelin::database::MusicTreeInfo>;
template class LibraryGenerator<Trelin::database::MusicTreeInfo>;
template class ItemGeneratorBase<Trelin::database::PlaylistInfo>;
template class LibraryGenerator<Trelin::database::PlaylistInfo>;

} // namespace tavra
