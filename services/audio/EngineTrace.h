#pragma once
// One trace line of the music services to the platform debug output: formatted
// into 256 UTF-16 units with "\r\n" at the end (a longer line is cut).
namespace Trelin::Services::AudioManager {

void EngineTrace(const char16_t *format, ...);

} // namespace Trelin::Services::AudioManager
