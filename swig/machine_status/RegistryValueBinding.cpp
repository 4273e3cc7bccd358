// The registry-value script classes ("registryvalue_unsignedint" and the rest):
// GetValue, SetValue, GetExists and the attributes Value, Exists and
// OnValueChanged, with each class's conversion of its value.
#include "foundation/SwigBinding.h"
#include "services/machine_status/MachineStatus.h"
#include "swig/RegistryValueClass.h"
#include "swig/ServiceBindings.h"
#include "swig/machine_status/machine_statusluabindings.h"

#include <type_traits>

namespace Trelin::swig {

// Registers one script class for each pairing of a stored registry form with the C++ type it is
// converted to. The fields of MachineStatus are pushed with the descriptor of their exact type, so
// the pairing here decides which class a script meets when it reads an attribute. In each
// declaration the first template argument is the stored form and the second is the converted
// value. The objects do their work while being constructed at static initialisation, and the
// reference to this empty function keeps their object file in the link.
void LinkMachineStatusRegistryValueBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::RegistryValue;
using Trelin::Services::Time;

using namespace Trelin::Services;
using Data = BinaryRegistryData;

// Declares only the type's name, with no methods or attributes here, so that Time can be named as
// a type in this module.
const TypeDeclaration<Time> s_time(MachineStatusModule(), "Trelin::Services::Time *");
const TypeDeclaration<tavra::Color> s_color(MachineStatusModule(), "tavra::Color *");

// Stored form and value are the same type, so the type text names it only once.
const RegistryValueClass<std::uint32_t, std::uint32_t> s_uint(MachineStatusModule(), "registryvalue_unsignedint",
                                                              "Trelin::Services::RegistryValue<unsigned int > *");
// Separate from s_binaryBool below: both give a boolean, but this one is stored as a 32-bit number
// and that one inside binary data.
const RegistryValueClass<std::uint32_t, bool> s_bool(MachineStatusModule(), "registryvalue_unsignedint_bool",
                                                     "Trelin::Services::RegistryValue<unsigned int,bool > *");
const RegistryValueClass<std::uint32_t, int> s_int(MachineStatusModule(), "registryvalue_unsignedint_int",
                                                   "Trelin::Services::RegistryValue<unsigned int,int > *");
// An enumeration kept as a number. Each enumeration has its own class, even where the stored form
// is the same, because the C++ types differ.
const RegistryValueClass<std::uint32_t, NetworkType::Value> s_network(MachineStatusModule(), 
    "registryvalue_unsignedint_networktype_value",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::Services::NetworkType::Value > *");
const RegistryValueClass<std::uint32_t, BluetoothConnectionStatus::Value> s_bluetooth(MachineStatusModule(), 
    "registryvalue_unsignedint_bluetoothconnectionstatus_value",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::Services::BluetoothConnectionStatus::Value > *");
// Here the stored form is a string, so the enumeration value comes from text and not from a
// number.
const RegistryValueClass<Bstrlib::BString, RingModeType::Value> s_ringMode(MachineStatusModule(), 
    "registryvalue_string_ringmodetype_value",
    "Trelin::Services::RegistryValue<Trelin::string,Trelin::Services::RingModeType::Value > *");
const RegistryValueClass<std::uint32_t, BusyStatus::Value> s_busy(MachineStatusModule(), 
    "registryvalue_unsignedint_busystatus_value",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::Services::BusyStatus::Value > *");
const RegistryValueClass<std::uint32_t, VolumeLevel::Value> s_volume(MachineStatusModule(), 
    "registryvalue_unsignedint_volumelevel_value",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::Services::VolumeLevel::Value > *");
const RegistryValueClass<Bstrlib::BString, Bstrlib::BString> s_string(MachineStatusModule(), 
    "registryvalue_string", "Trelin::Services::RegistryValue<Trelin::string > *");
// Binary data converted to a Time. The object is called s_time2 because s_time above already
// declares the Time type itself.
const RegistryValueClass<Data, Time> s_time2(MachineStatusModule(), 
    "registryvalue_binaryregistrydata_time",
    "Trelin::Services::RegistryValue<Trelin::Services::BinaryRegistryData,Trelin::Services::Time > *");
const RegistryValueClass<Data, unsigned char> s_byte(MachineStatusModule(), 
    "registryvalue_binaryregistrydata_unsignedchar",
    "Trelin::Services::RegistryValue<Trelin::Services::BinaryRegistryData,unsigned char > *");
const RegistryValueClass<Data, bool> s_binaryBool(MachineStatusModule(), 
    "registryvalue_binaryregistrydata_bool",
    "Trelin::Services::RegistryValue<Trelin::Services::BinaryRegistryData,bool > *");
const RegistryValueClass<Bstrlib::BString, Profile::Value> s_profile(MachineStatusModule(), 
    "registryvalue_string_profile_value",
    "Trelin::Services::RegistryValue<Trelin::string,Trelin::Services::Profile::Value > *");
// The script name leaves out the stored form, unlike its neighbours, but the type text still gives
// both types.
const RegistryValueClass<std::uint32_t, tavra::Color> s_colorValue(MachineStatusModule(), 
    "registryvalue_color", "Trelin::Services::RegistryValue<unsigned int,tavra::Color > *");

} // namespace

} // namespace Trelin::swig
