/*
 * Holds the one explicit instantiation of each generator template that the header declares extern;
 * a type added or dropped here needs the same change there, or users fail to link.
 */
#include "services/messaging/MessagingGenerators.h"

namespace tavra {

template class ItemGeneratorBase<Trelin::database::MailAccount>;
template class LibraryGenerator<Trelin::database::MailAccount>;
template class ItemGeneratorBase<Trelin::database::MailMessage>;
template class LibraryGenerator<Trelin::database::MailMessage>;
template class SequentialItemGeneratorBase<Trelin::database::IThreadedMessage>;
template class SequentialLibraryGenerator<Trelin::database::IThreadedMessage>;
template class LUASequentialGenerator<Trelin::database::IThreadedMessage>;

} // namespace tavra
