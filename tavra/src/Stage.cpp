/*
 * Remembers the window it is given; Initialize and EndScene both report success.
 */
#include "tavra/include/Stage.h"

namespace tavra {

Stage::Stage() = default;

Stage::~Stage() = default;

bool Stage::Initialize(HWND window)
{
    m_hWnd = window;
    return true;
}

bool Stage::EndScene()
{
    return true;
}

} // namespace tavra
