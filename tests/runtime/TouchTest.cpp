/*
 * Puts touch areas and pictures before a camera and checks which area takes a press and in what
 * order pictures are drawn. Both follow the same ranking: sorting layer, then order, then depth,
 * with the last drawn being the first touched. The fixture sets up the camera and the layers
 * before each test, since screen points and layer names mean nothing without them. Pointer calls
 * are followed by a step, and the touch logs are read after it.
 */
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"

#include <gtest/gtest.h>

using namespace glint;

namespace {

class TouchLog : public Component {
public:
    void onTouchBegan() override { events.push_back("began"); }
    void onTouchDragged() override { events.push_back("dragged"); }
    void onTouchEnded() override { events.push_back("ended"); }
    std::vector<std::string> events;
};

struct TouchScene : ::testing::Test {
    Runtime rt{{.screenWidth = 480, .screenHeight = 800}};
    Texture pixel{"pixel", 1, 1, ""};

    void SetUp() override {
        auto& camera = rt.create("MainCamera").add<Camera>();
        // Counts from the middle to the top edge, so 8 units fill the 800 pixels: 100 pixels to a
        // unit, and the 480 pixels across are 4.8 units.
        camera.orthographicSize = 4;
        rt.setMainCamera(&camera);
        // Listed from back to front: a later name is drawn over an earlier one and is touched
        // first.
        rt.setSortingLayers({"Default", "Block", "UI"});
    }
    // A 1 x 1 unit touch area with a picture on `layer`, centred at world (x, y).
    TouchLog& button(const char* name, float x, float y, const char* layer, int order = 0) {
        SceneObject& o = rt.create(name);
        o.setPosition({x, y, 0});
        auto& picture = o.add<PictureRenderer>(&pixel, 1.0f, 1.0f);
        picture.sortingLayer = layer;
        picture.order = order;
        o.add<TouchArea>(1.0f, 1.0f);
        // The log hears the touches because it sits on the same object as the area. Tests get back
        // to that object through object().
        return o.add<TouchLog>();
    }
};

} // namespace

TEST_F(TouchScene, CameraMapsScreenAndWorldBothWays) {
    Camera& cam = *rt.mainCamera();
    const Vec3 centre = cam.screenToWorld({240, 400, 0});
    EXPECT_FLOAT_EQ(centre.x, 0);
    EXPECT_FLOAT_EQ(centre.y, 0);
    const Vec3 corner = cam.screenToWorld({0, 0, 0});
    // Screen y runs down and world y runs up: x = (0 - 240) / 100 = -2.4, y = (400 - 0) / 100 = 4.
    EXPECT_FLOAT_EQ(corner.x, -2.4f);
    EXPECT_FLOAT_EQ(corner.y, 4);
    const Vec3 back = cam.worldToScreen({1.2f, -2, 0});
    // The way back: x = 240 + 1.2 * 100 = 360, y = 400 + 2 * 100 = 600.
    EXPECT_FLOAT_EQ(back.x, 360);
    EXPECT_FLOAT_EQ(back.y, 600);
}

TEST_F(TouchScene, ATouchGoesToTheFrontMostAreaAndEndsWhereverTheFingerIs) {
    // Order 5 against 0 does not help it, as the layer is compared first.
    TouchLog& under = button("under", 0, 0, "Block", 5);
    TouchLog& over = button("over", 0, 0, "UI", 0);
    rt.pointerDown(240, 400);
    rt.step();
    // This point is outside both areas. The area that took the press keeps the touch until it
    // ends, so it still gets the drag and the end.
    rt.pointerMove(10, 10);
    rt.step();
    rt.pointerUp(10, 10); // far away from the button
    rt.step();
    EXPECT_TRUE(under.events.empty());
    EXPECT_EQ(over.events, (std::vector<std::string>{"began", "dragged", "ended"}));
}

TEST_F(TouchScene, SwitchedOffOrInactiveAreasAreSkipped) {
    TouchLog& under = button("under", 0, 0, "Block");
    TouchLog& over = button("over", 0, 0, "UI");
    // Only the area is switched off; its object and picture stay active, and the touch passes
    // through to the one below.
    over.object().get<TouchArea>()->enabled = false;
    rt.pointerDown(240, 400);
    // Down and up before a single step are both kept: the area hears began and ended in that one
    // frame.
    rt.pointerUp(240, 400);
    rt.step();
    EXPECT_EQ(under.events, (std::vector<std::string>{"began", "ended"}));
    under.object().setActive(false);
    rt.pointerDown(240, 400);
    rt.pointerUp(240, 400);
    rt.step();
    // Still the two events of the first tap, since now neither area can take a touch.
    EXPECT_EQ(under.events.size(), 2u);
}

// A window that grows from nothing must not take a tap on its first frames, centre included.
TEST_F(TouchScene, AnAreaScaledToNothingTakesNoTouch) {
    TouchLog& under = button("under", 0, 0, "Block");
    TouchLog& over = button("over", 0, 0, "UI");
    // The press below is at the very centre, the one point that a zero-sized area could still be
    // said to contain.
    over.object().setLocalScale({0, 0, 1});
    rt.pointerDown(240, 400);
    rt.pointerUp(240, 400);
    rt.step();
    EXPECT_TRUE(over.events.empty());
    EXPECT_EQ(under.events.size(), 2u);
}

TEST_F(TouchScene, WithinALayerHigherOrderThenNearerDepthIsInFront) {
    TouchLog& low = button("low", 0, 0, "Block", 1);
    TouchLog& high = button("high", 0, 0, "Block", 2);
    rt.pointerDown(240, 400);
    rt.pointerUp(240, 400);
    rt.step();
    EXPECT_TRUE(low.events.empty());
    EXPECT_FALSE(high.events.empty());

    TouchLog& far = button("far", 2, 0, "Block", 0);
    TouchLog& near = button("near", 2, 0, "Block", 0);
    // Layer and order are alike, so depth decides, and the smaller z is in front: 1 before 5. The
    // pair stands at x = 2, clear of the first pair, whose areas reach only to 0.5.
    far.object().setPosition({2, 0, 5});
    near.object().setPosition({2, 0, 1});
    const Vec3 at = rt.mainCamera()->worldToScreen({2, 0, 0});
    rt.pointerDown(at.x, at.y);
    rt.pointerUp(at.x, at.y);
    rt.step();
    EXPECT_TRUE(far.events.empty());
    EXPECT_FALSE(near.events.empty());
}

TEST_F(TouchScene, DrawListIsBackToFront) {
    button("ui", 0, 0, "UI");
    // Made after "ui" yet listed before it: the layer decides, not the order of making.
    button("block", 0, 0, "Block");
    SceneObject& hidden = rt.create("hidden");
    hidden.add<PictureRenderer>(&pixel, 1.0f, 1.0f);
    hidden.setActive(false);
    const auto list = rt.drawList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->object().name(), "block");
    EXPECT_EQ(list[1]->object().name(), "ui");
}

// An invisible blocker (a touch area with no picture) in front of a popup's backdrop takes the press when
// it is given a place of its own; without one it stands behind every picture.
TEST_F(TouchScene, ATouchAreaWithALayerOfItsOwnStandsThereWithoutAPicture) {
    TouchLog& board = button("board", 0, 0, "Block", 0);
    SceneObject& blocker = rt.create("blocker");
    // Covers the whole 4.8 by 8 view. With no picture and no layer set it ranks behind the board,
    // which gets the first tap.
    auto& area = blocker.add<TouchArea>(4.8f, 8.0f);
    auto& stopped = blocker.add<TouchLog>();
    rt.pointerDown(240, 400);
    rt.pointerUp(240, 400);
    rt.step();
    EXPECT_EQ(board.events.size(), 2u);
    EXPECT_TRUE(stopped.events.empty());

    // Set on an area that is already in use; the next press goes by the new values.
    area.sortingLayer = "UI";
    area.order = 10;
    rt.pointerDown(240, 400);
    rt.pointerUp(240, 400);
    rt.step();
    EXPECT_EQ(board.events.size(), 2u);
    EXPECT_EQ(stopped.events, (std::vector<std::string>{"began", "ended"}));
}

// The draw list and the touches follow renderers and areas made, moved to another layer, switched off and
// destroyed while the game runs, and layer names given again, frame after frame.
TEST_F(TouchScene, TheDrawListFollowsRenderersThatComeGoAndMoveMidGame) {
    auto names = [&] {
        std::vector<std::string> out;
        for (const PictureRenderer* r : rt.drawList())
            out.push_back(r->object().name());
        return out;
    };
    using Names = std::vector<std::string>;
    button("a", 0, 0, "Block", 0);
    button("b", 0, 0, "UI", 0);
    rt.step();
    EXPECT_EQ(names(), (Names{"a", "b"}));

    TouchLog& c = button("c", 0, 0, "Block", 1);
    rt.step();
    EXPECT_EQ(names(), (Names{"a", "c", "b"}));

    auto& cPicture = *c.object().get<PictureRenderer>();
    cPicture.sortingLayer = "UI";
    cPicture.order = 1;
    rt.step();
    EXPECT_EQ(names(), (Names{"a", "b", "c"}));
    // No step before the check: the list is put in order again when it is asked for.
    cPicture.order = -1;
    EXPECT_EQ(names(), (Names{"a", "c", "b"}));

    // A second picture on one object, keys alike: both, in component order.
    SceneObject& a = *rt.find("a");
    a.add<PictureRenderer>(&pixel, 1.0f, 1.0f).sortingLayer = "Block";
    // get() gives the first of the two pictures, so the second is still drawn and "a" appears
    // once.
    a.get<PictureRenderer>()->enabled = false;
    EXPECT_EQ(names(), (Names{"a", "c", "b"}));
    a.get<PictureRenderer>()->enabled = true;
    EXPECT_EQ(names(), (Names{"a", "a", "c", "b"}));

    // Turns the two layers round, so the UI pair now comes first, c with order -1 before b with 0,
    // and both pictures of a are on top.
    rt.setSortingLayers({"Default", "UI", "Block"});
    EXPECT_EQ(names(), (Names{"c", "b", "a", "a"}));

    SceneObject& holder = rt.create("holder");
    c.object().setParent(&holder);
    // Switching off the new parent is enough to take c out of the list.
    holder.setActive(false);
    EXPECT_EQ(names(), (Names{"b", "a", "a"}));
    holder.setActive(true);
    EXPECT_EQ(names(), (Names{"c", "b", "a", "a"}));

    // The top-most area takes the press; once it is destroyed, the next one does, without the freed area.
    rt.pointerDown(240, 400);
    rt.pointerUp(240, 400);
    rt.step();
    EXPECT_EQ(a.get<TouchLog>()->events, (std::vector<std::string>{"began", "ended"}));
    // Leaves the list at once, before the step that frees it.
    a.destroy();
    EXPECT_EQ(names(), (Names{"c", "b"}));
    rt.step();
    EXPECT_EQ(names(), (Names{"c", "b"}));
    // Now only c and b are under the point, both in UI, and b is in front with order 0 against -1.
    rt.pointerDown(240, 400);
    rt.pointerUp(240, 400);
    rt.step();
    EXPECT_EQ(rt.find("b")->get<TouchLog>()->events, (std::vector<std::string>{"began", "ended"}));
    holder.destroy();
    rt.step();
    EXPECT_EQ(names(), (Names{"b"}));
    // Asks directly, without a press, for the area in front at this point.
    EXPECT_EQ(rt.hitTest(240, 400), rt.find("b")->get<TouchArea>());
}
