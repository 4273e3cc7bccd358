#pragma once
// The level of a sound category's volume. Scripts see the enumerators as VolumeLevel_<name> constants.
namespace Trelin::Services {

struct VolumeLevel {
    enum Value : int { None = 0, Mute = 1, Soft = 2, Loud = 3 };
};

} // namespace Trelin::Services
