#pragma once
// Where Ambrel::NavigateTo goes. Scripts see the values as AmbrelLocation_<name> constants.
namespace Trelin::Operators::Ambrel {

struct AmbrelLocation {
    enum Value : int { CallPlan = 0, DeviceStatus = 1, HomeTab = 2, MyDocuments = 3 };
};

} // namespace Trelin::Operators::Ambrel
