#pragma once
// The movie, as far as the asset tree uses it so far: its platform and the last
// mouse position. Loading, the frame loop and input come with the movie runtime.
#include "foundation/RefCounted.h"
#include "tavra/include/TavraExport.h"

namespace tavra {

class Platform;

class TAVRA_API Movie : public RefCounted {
public:
    Movie() = default;
    Movie(const Movie &) = delete;
    Movie &operator=(const Movie &) = delete;
    ~Movie() override;

    Platform *GetPlatform() const noexcept { return m_platform; }
    int GetMouseX() const noexcept { return m_mouseX; }
    int GetMouseY() const noexcept { return m_mouseY; }

protected:
    // Owned.
    Platform *m_platform = nullptr;
    int m_mouseX = 0;
    int m_mouseY = 0;
};

} // namespace tavra
