#pragma once
// What the drawing tests of sprites, texture stages, text and masks share:
// 16.16 numbers from doubles, sprites and textures made in one line, PNG files
// of one colour, and a stage fixture that collects the engine's traces for the
// test's length and puts drawables under a default 2D camera.
#include "tavra/include/Debug.h"
#include "tavra/include/GLESOrthographicCamera.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/Image.h"
#include "tavra/include/TextureResource.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/support/TraceCollector.h"
#include "tests/tavra/RenderTestScene.h"

#include <GLES/gl.h>
#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace rendertest {

inline lodrin::fixed F(double value) { return lodrin::fixed::FromRaw(int32_t(value * 65536.0)); }

inline tavra::Vector3 At(double x, double y, double z = 0) { return tavra::Vector3(F(x), F(y), F(z)); }

inline tavra::GLESSprite2D *MakeSprite(tavra::Color color, double x, double y, double w, double h)
{
    auto *sprite = new tavra::GLESSprite2D;
    sprite->SetColor(color);
    sprite->GetPosition() = At(x, y);
    sprite->GetSize() = tavra::Size(F(w), F(h));
    return sprite;
}

// RGBA texels, top row first, sampled without filtering and clamped at the edges.
inline tavra::SPTextureResource MakeTexture(int width, int height, const std::vector<GLubyte> &rgba)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tavra::TextureResource::Create(name);
}

// A 4 x 4 PNG of one colour.
inline void WriteSolidPng(const std::string &hostPath, GLubyte r, GLubyte g, GLubyte b)
{
    std::vector<unsigned char> rows(16 * 3);
    for (size_t i = 0; i < rows.size(); i += 3) {
        rows[i] = b;  // the image library keeps blue first
        rows[i + 1] = g;
        rows[i + 2] = r;
    }
    boost::intrusive_ptr<tavra::Image> image(new tavra::Image);
    ASSERT_TRUE(image->LoadMemory(rows.data(), 4, 4, 24));
    unsigned char *data = nullptr;
    unsigned long size = 0;
    ASSERT_TRUE(image->SaveMemory(&data, &size, tavra::ImageFormat::PNG));
    testsupport::MovieDocumentWriter::WriteFile(hostPath, testsupport::Blob(data, data + size));
    std::free(data);
}

// A stage whose test sees the traces (testsupport::g_traces) of its own run.
class TracedStageFixture : public StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        testsupport::g_traces.clear();
        tavra::Debug::OnTrace.Connect(&testsupport::CollectTrace);
    }
    void TearDown() override
    {
        tavra::Debug::OnTrace.Disconnect(&testsupport::CollectTrace);
        StageFixture::TearDown();
    }

    // A default camera with the nodes under it, in drawing order.
    tavra::GLESOrthographicCamera *Build(Scene &scene, std::initializer_list<tavra::Node *> nodes)
    {
        auto *camera = new tavra::GLESOrthographicCamera;
        scene.Attach(camera);
        for (tavra::Node *node : nodes)
            camera->Attach(node);
        return camera;
    }
};

} // namespace rendertest
