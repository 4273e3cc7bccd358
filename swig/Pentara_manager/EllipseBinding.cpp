// Script class "Ellipse": made with its two radii; SetCenter, and GetPosX and
// GetPosY of an angle in degrees, answered with their fractional parts.
#include "foundation/SwigBinding.h"
#include "operators/pentara/Ellipse.h"
#include "swig/Pentara_manager/Pentara_managerluabindings.h"

namespace Trelin::swig {

void LinkEllipseBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Operator::Krel::Pentara::Ellipse;

const ClassBinding<Ellipse> s_ellipse(PentaraManagerModule(), {
    .name = "Ellipse",
    .pretty = "Trelin::Operator::Krel::Pentara::Ellipse *",
    .constructor = Constructor<Ellipse, lodrin::fixed, lodrin::fixed>,
    .destructor = DeleteObject<Ellipse>,
    .methods = {
        {"SetCenter", Method<&Ellipse::SetCenter>},
        {"GetPosX", Method<&Ellipse::GetPosX>},
        {"GetPosY", Method<&Ellipse::GetPosY>},
    },
    .scriptType = &Ellipse::s_pvSwigType,
});

} // namespace

} // namespace Trelin::swig
