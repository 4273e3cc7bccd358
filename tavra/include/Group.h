#pragma once
// The plain container node: groups children under one transform and opacity.
#include "tavra/include/Node.h"

namespace tavra {

class TAVRA_API Group : public Node {
public:
    Group();
    Group(const Group &other);
    ~Group() override;

    static const char16_t *GetType() noexcept { return u"Group"; }

    static void *s_pvSwigType;

protected:
    lodrin::SwigScriptObject CreateScriptObject() override;
};

} // namespace tavra
