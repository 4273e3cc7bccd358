#pragma once
// The list generators of the messaging pages, made once here: library generators
// over accounts and over messages, and the sequential (header-grouped) generators
// over conversation entries.
#include "services/messaging/IThreadedMessage.h"
#include "services/messaging/MailAccount.h"
#include "services/messaging/MailMessage.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"
#include "tavra/include/ListSequentialGenerator.h"

namespace tavra {

extern template class ItemGeneratorBase<Trelin::database::MailAccount>;
extern template class LibraryGenerator<Trelin::database::MailAccount>;
extern template class ItemGeneratorBase<Trelin::database::MailMessage>;
extern template class LibraryGenerator<Trelin::database::MailMessage>;
extern template class SequentialItemGeneratorBase<Trelin::database::IThreadedMessage>;
extern template class SequentialLibraryGenerator<Trelin::database::IThreadedMessage>;
extern template class LUASequentialGenerator<Trelin::database::IThreadedMessage>;

} // namespace tavra
