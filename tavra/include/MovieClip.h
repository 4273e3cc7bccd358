#pragma once
// The timeline. Only what the asset base reads of its clip exists so far: the
// current frame. Playing, the node children, the display list and the clip's
// script state come with the timeline itself.
#include "tavra/include/SceneGraphObject.h"

namespace tavra {

class TAVRA_API MovieClip : public SceneGraphObject {
public:
    MovieClip();

    int GetCurrentFrame() const noexcept { return m_currentFrame; }
    // Stores the frame without any other effect.
    void SetCurrentFrame(int frame) noexcept { m_currentFrame = frame; }

    static const char16_t *GetType() noexcept { return u"MovieClip"; }

private:
    int m_currentFrame = 1;
};

} // namespace tavra
