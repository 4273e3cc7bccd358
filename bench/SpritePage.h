#pragma once
// A page of sprites under a 2D camera, as the benches of sprite frames draw it: each
// sprite 40 x 40, spread over a 480 x 640 page, each with its own colour, every other
// one textured (each a change of the drawing state). Move shifts the camera, so every
// world transform is recomputed at the next update.
#include "tavra/include/DisplayList.h"
#include "tavra/include/DrawOrder.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/MovieClip.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/UpdateContext.h"

#include <GLES/gl.h>

namespace benchsprites {

using lodrin::fixed;

// A 32 x 32 texture of a colour ramp; a GL context must be current.
inline tavra::SPTextureResource MakeTexture()
{
    static GLubyte texels[32 * 32 * 4];
    for (int i = 0; i < 32 * 32; ++i) {
        texels[4 * i] = GLubyte(i * 7);
        texels[4 * i + 1] = GLubyte(i * 3);
        texels[4 * i + 2] = GLubyte(i);
        texels[4 * i + 3] = 255;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return tavra::TextureResource::Create(name);
}

class SpritePage {
public:
    SpritePage(int sprites, const tavra::SPTextureResource &texture, int width, int height)
    {
        m_camera = new tavra::GLESOrthographicCamera;
        tavra::ObjectContext context;
        context.clip = &m_clip;
        m_camera->OnAttached(context);
        for (int i = 0; i < sprites; ++i) {
            auto *sprite = new tavra::GLESSprite2D;
            sprite->GetPosition() =
                tavra::Vector3(fixed::FromInt((i * 37) % 440), fixed::FromInt(-((i * 53) % 600)), fixed());
            sprite->GetSize() = tavra::Size(fixed::FromInt(40), fixed::FromInt(40));
            sprite->SetColor(tavra::Color(GLubyte(i), GLubyte(255 - i), 128, 255));
            if (i % 2)
                sprite->SetTexture(texture);
            m_camera->Attach(sprite);
        }
        *m_render.GetSurfaceRect() = tavra::Rect(0, 0, width, height);
    }
    ~SpritePage() { delete m_camera; }
    SpritePage(const SpritePage &) = delete;
    SpritePage &operator=(const SpritePage &) = delete;

    void Move(int frame) { m_camera->GetPosition() = tavra::Vector3(fixed::FromInt(frame & 7), fixed(), fixed()); }

    // The update pass: the display list made anew.
    void Update()
    {
        m_list.Clear();
        tavra::UpdateContext context;
        context.DisplayList = &m_list;
        m_camera->Update(context);
    }

    // Draws the visible nodes of the display list as a clip draws its list; how many
    // were drawn.
    int Render() { return tavra::DrawOrder::Render(m_list, &m_render); }

    tavra::RenderContext &Context() { return m_render; }

private:
    tavra::MovieClip m_clip;
    tavra::GLESOrthographicCamera *m_camera;
    tavra::DisplayList m_list;
    tavra::RenderContext m_render;
};

} // namespace benchsprites
