#include "swig/launcher/launcherluabindings.h"

namespace Trelin::swig {

// The music player's controller joins the launcher's module here.
void LinkPlayerControllerBinding() {}

} // namespace Trelin::swig
