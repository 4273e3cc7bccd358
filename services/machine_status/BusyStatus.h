#pragma once
// An appointment's busy status. Scripts see the enumerators as BusyStatus_<name> constants.
namespace Trelin::Services {

struct BusyStatus {
    enum Value : int { None = 0, Busy = 1, Free = 2, OutOfOffice = 3, Tentative = 4 };
};

} // namespace Trelin::Services
