#pragma once
// The list view over a sequential item generator and the sequential layout.
#include "tavra/include/ISequentialItemGenerator.h"
#include "tavra/include/ISequentialListLayout.h"
#include "tavra/include/ListViewBase.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class TAVRA_API SequentialListView : public ListViewBase<ISequentialItemGenerator, ISequentialListLayout> {
public:
    SequentialListView();
    ~SequentialListView() override;

    static const char16_t *GetType() noexcept { return u"SequentialListView"; }
    static void *s_pvSwigType;

protected:
    lodrin::SwigScriptObject CreateScriptObject() override;
};

} // namespace tavra
