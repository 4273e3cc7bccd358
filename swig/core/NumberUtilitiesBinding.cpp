// The function NumberUtilities_GetDigit.
#include "foundation/SwigBinding.h"
#include "shell/NumberUtilities.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;

const FunctionBinding s_getDigit(Trelin::swig::CoreModule(), "NumberUtilities_GetDigit",
                                 Function<&Trelin::Services::NumberUtilities::GetDigit>);

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkNumberUtilitiesBinding() {}
