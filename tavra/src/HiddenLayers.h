#pragma once
// Draws that nobody would see: everything a frame's display lists draw before a
// sprite that fills the camera's whole view with an opaque colour (a page's own
// background over the shell's backdrop, a page over the one under it). Taken out of
// the lists after the update, before the render; a software rasteriser would
// otherwise shade each of those pixels again.
#include <cstddef>

namespace tavra {

class MovieClip;
class RenderContext;

class HiddenLayers {
public:
    // For a scene drawn by one camera (its first display list entry): removes the
    // sprites, texts and components drawn before the last opaque sprite that covers
    // all the camera draws on (its viewport within the context's surface), in the scene's list and in those of the components
    // leading to that sprite. Cameras, masks and lists' clips stay. The number of
    // entries removed; none when the scene holds another camera or no such sprite.
    static std::size_t Remove(MovieClip &scene, const RenderContext &context);
};

} // namespace tavra
