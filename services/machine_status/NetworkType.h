#pragma once
// The fastest cellular data network in reach. Scripts see the enumerators as NetworkType_<name> constants.
namespace Trelin::Services {

struct NetworkType {
    enum Value : int { None = 0, CSD = 1, GPRS = 2, EDGE = 3, RTT = 4, EVDO = 5, EVDV = 6, UMTS = 7, HSDPA = 8 };
};

} // namespace Trelin::Services
