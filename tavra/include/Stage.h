#pragma once
// The surface a movie draws on: the host window with a nominal size. Concrete
// stages bind it to a graphics API and frame each picture.
#include "platform/window/WindowTypes.h"
#include "tavra/include/TavraExport.h"

#include <cstdint>

namespace tavra {

using HWND = platform::window::HWND;

class RenderContext;

class TAVRA_API Stage {
public:
    Stage();
    virtual ~Stage();
    Stage(const Stage &) = delete;
    Stage &operator=(const Stage &) = delete;

    // Stores the window.
    virtual bool Initialize(HWND window);
    virtual bool BeginScene(RenderContext *context) = 0;
    virtual bool EndScene();

    HWND GetWindow() const { return m_hWnd; }

protected:
    HWND m_hWnd = nullptr;
    int32_t m_width = 240;
    int32_t m_height = 320;
};

} // namespace tavra
