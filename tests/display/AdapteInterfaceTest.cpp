/*
 * Checks how far a page's adaptation step shifts its button, in local and in world units, and how
 * often. The fixture builds each page as a scaled parent with one child button, and pins the
 * shared clip height so that the offsets are known numbers.
 */
#include "display/AdapteInterface.h"
#include "display/DisplayStatics.h"
#include "display/ScreenAdaptation.h"
#include "runtime/Runtime.h"

#include <gtest/gtest.h>

using namespace glint;

namespace {

// The two ways pages use the base: the menu moves its buttons on every run of its adaptation step, the
// help page guards its step with Adapted and moves them once.
class MenuLike : public AdapteInterface {
public:
    SceneObject* button = nullptr;
    void Adaptation() { MoveLocalBy(*button, ScreenAdaptation::clip_height * 3 * 0.5f); }
};

class HelpLike : public AdapteInterface {
public:
    SceneObject* button = nullptr;
    void Adaptation() {
        if (Adapted)
            return;
        Adapted = true;
        MoveLocalBy(*button, ScreenAdaptation::clip_height);
    }
};

struct AdaptFixture : test::FreshProcessState, ::testing::Test {
    Runtime rt;
    // Static, so it outlives the test: read while the fixture is built, before SetUp overwrites
    // it, and put back by TearDown.
    float savedClip = ScreenAdaptation::clip_height;
    void SetUp() override { ScreenAdaptation::clip_height = 0.25f; }
    void TearDown() override { ScreenAdaptation::clip_height = savedClip; }

    template <class Page> Page& page(const char* name) {
        SceneObject& o = rt.create(name);
        o.setLocalPosition({1, 0, 0});
        // The doubled scale makes local and world distances differ, so mixing up the two moves
        // shows.
        o.setLocalScale({2, 2, 1});
        auto& p = o.add<Page>();
        p.button = &rt.create("Button", &o);
        p.button->setLocalPosition({0.5f, -1, 0.25f});
        return p;
    }
};

} // namespace

TEST_F(AdaptFixture, MovesChangeOnlyYInTheirOwnSpace) {
    SceneObject* button = page<MenuLike>("page").button;
    AdapteInterface::MoveLocalBy(*button, 0.5f);
    EXPECT_EQ(button->localPosition(), (Vec3{0.5f, -0.5f, 0.25f}));
    const Vec3 world = button->position();
    // Local y goes from -0.5 to -0.25 (0.5 / 2), world y from -1 to -0.5.
    AdapteInterface::MoveBy(*button, 0.5f); // world units: half as much in the doubled parent's space
    EXPECT_NEAR(button->position().y, world.y + 0.5f, 1e-6);
    EXPECT_NEAR(button->position().x, world.x, 1e-6);
    EXPECT_NEAR(button->localPosition().y, -0.25f, 1e-6);
}

TEST_F(AdaptFixture, AGuardedStepMovesOnceAnUnguardedOneEveryTime) {
    auto& menu = page<MenuLike>("MenuPage");
    auto& help = page<HelpLike>("HelpPage");
    EXPECT_FALSE(help.Adapted);
    for (int run = 0; run < 2; ++run) {
        menu.Adaptation();
        help.Adaptation();
    }
    // One menu run adds 0.25 * 3 * 0.5 = 0.375, so two end at -0.25; the help button moves once,
    // to -0.75.
    EXPECT_NEAR(menu.button->localPosition().y, -1 + 2 * 0.375f, 1e-6);
    EXPECT_NEAR(help.button->localPosition().y, -1 + 0.25f, 1e-6);
    EXPECT_TRUE(help.Adapted);
}
