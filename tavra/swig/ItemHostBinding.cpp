// Script class "IItemHost": the face of a list view that its generator and
// layout use, to scripts as well.
#include "foundation/SwigBinding.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/Node.h"
#include "tavra/swig/tavraluabindings.h"

namespace {

using namespace lodrin::swig;
using tavra::IItemHost;

const ClassBinding<IItemHost> s_itemHost(tavra::swig::EngineModule(),
                                         {
                                             .name = "IItemHost",
                                             .pretty = "tavra::IItemHost *",
                                             .destructor = DeleteObject<IItemHost>,
                                             .methods =
                                                 {
                                                     {"HostItem", Method<&IItemHost::HostItem>},
                                                     {"UnhostItem", Method<&IItemHost::UnhostItem>},
                                                     // Reads, though not const in the interface: no effect (the focus
                                                     // mark asks for a list's viewport at every look).
                                                     {"GetViewport", Unseen<Method<&IItemHost::GetViewport>>},
                                                     {"GetHostObject", Unseen<Method<&IItemHost::GetHostObject>>},
                                                 },
                                             .attributes = {},
                                             .bases = {},
                                             .scriptType = &IItemHost::s_pvSwigType,
                                         });

} // namespace
