#pragma once
// The kind of clock the operator's home page shows. Scripts see the values as
// ClockTypes_<name> constants.
namespace Trelin::Operators::Ambrel {

struct ClockTypes {
    enum Value : int { Analog = 0, Digital = 1, None = 2 };
};

} // namespace Trelin::Operators::Ambrel
