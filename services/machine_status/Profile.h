#pragma once
// The sound profile; Automatic follows the calendar. Scripts see the enumerators as Profile_<name> constants.
namespace Trelin::Services {

struct Profile {
    enum Value : int { Normal = 0, Silent = 1, Vibrate = 2, Automatic = 3 };
};

} // namespace Trelin::Services
