#pragma once
// The three identities the bootstrap posts, and where they come from. The
// bootstrap reads them once, at its construction; tests hand in their own source.
#include "foundation/BString.h"

namespace Trelin::Services::DravikBootstrap {

struct DeviceIdentities {
    Bstrlib::BString meid;   // at most 15 characters
    Bstrlib::BString msisdn; // at most 255 characters
    Bstrlib::BString nai;    // at most 72 characters
};

class IDeviceIdentitySource {
public:
    virtual ~IDeviceIdentitySource() = default;
    // Empty strings for what cannot be read. May block for a few seconds.
    virtual DeviceIdentities Read() = 0;
};

} // namespace Trelin::Services::DravikBootstrap
