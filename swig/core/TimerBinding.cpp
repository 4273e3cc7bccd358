// Script class "timer" in the shell's module: the foundation's timer binding,
// registered with this module.
#include "foundation/TimerBinding.h"
#include "swig/core/trelinluabindings.h"

namespace {

struct Registration {
    Registration() { lodrin::swig::BindTimer(Trelin::swig::CoreModule()); }
};

const Registration s_timer;

} // namespace

// Linking this function brings the registration above into the program.
void Trelin::swig::LinkTimerBinding() {}
