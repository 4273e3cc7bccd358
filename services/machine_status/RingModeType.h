#pragma once
// How the phone announces a call. Scripts see the enumerators as RingModeType_<name> constants.
namespace Trelin::Services {

struct RingModeType {
    enum Value : int { None = 0, Silent = 1, Ring = 2, Vibrate = 3, VibrateThenRing = 4, VibrateAndRing = 5, IncreasingRing = 6, RingOnce = 7 };
};

} // namespace Trelin::Services
