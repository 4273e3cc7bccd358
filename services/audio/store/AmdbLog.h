#pragma once
// The music library store's log line: "AMDB: " and the message (at most 249
// units), then "\n", to the platform debug output.
namespace Trelin::Services::AudioManager::amdb {

void AmdbLog(const char16_t *format, ...);

} // namespace Trelin::Services::AudioManager::amdb
