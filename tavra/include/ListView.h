#pragma once
// The list view over a random-access item generator and a tile or path layout.
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/IListLayout.h"
#include "tavra/include/ListViewBase.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class TAVRA_API ListView : public ListViewBase<IItemGenerator, IListLayout> {
public:
    ListView();
    ~ListView() override;

    static const char16_t *GetType() noexcept { return u"ListView"; }
    static void *s_pvSwigType;

protected:
    lodrin::SwigScriptObject CreateScriptObject() override;
};

} // namespace tavra
