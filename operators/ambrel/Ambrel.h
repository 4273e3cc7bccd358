#pragma once
// Starts the operator's own applications for a place on the home page.
#include "foundation/BString.h"
#include "operators/ambrel/AmbrelLocation.h"

namespace Trelin::Operators::Ambrel {

class Ambrel {
public:
    // Starts the application and waits for nothing; a failed start is not
    // reported. The home tab (and any unknown place) starts nothing. The text is
    // accepted for the scripts' sake and not used.
    static void NavigateTo(int location, const Bstrlib::BString &text = Bstrlib::BString());
};

} // namespace Trelin::Operators::Ambrel
