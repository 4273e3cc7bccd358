#include "tavra/include/Stage.h"

#include "tavra/include/RenderContext.h"

#include <gtest/gtest.h>

namespace {

class PlainStage : public tavra::Stage {
public:
    bool BeginScene(tavra::RenderContext *) override { return true; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
};

TEST(StageTest, KeepsTheWindowWithANominalSize)
{
    PlainStage stage;
    EXPECT_EQ(stage.GetWindow(), nullptr);
    EXPECT_EQ(stage.Width(), 240);
    EXPECT_EQ(stage.Height(), 320);

    const auto window = reinterpret_cast<tavra::HWND>(0x1234);
    EXPECT_TRUE(stage.Initialize(window));
    EXPECT_EQ(stage.GetWindow(), window);
    EXPECT_TRUE(stage.EndScene());
}

} // namespace
