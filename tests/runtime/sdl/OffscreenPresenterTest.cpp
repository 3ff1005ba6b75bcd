/*
 * Builds small scenes in a Runtime, draws them into memory and checks the result by colour at
 * chosen pixels. The Offscreen fixture holds the scene, its camera and the presenter; a test
 * places pictures in world units, calls draw() and then reads at(), which shows the last frame
 * presented, so a change to the scene is not visible until the next draw(). Some tests go below
 * the presenter: they compare two SceneDrawer layouts, ask PictureCache how often it rasterised,
 * or repaint a surface of their own and hold it against the presenter's frame.
 */
#include "runtime/sdl/OffscreenPresenter.h"

#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Random.h"
#include "runtime/Runtime.h"
#include "runtime/sdl/PictureCache.h"
#include "runtime/sdl/SceneDrawer.h"
#include "runtime/sdl/SceneFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace glint;

namespace {

struct Rgb {
    int r, g, b;
};

// Takes a pixel as 0xAARRGGBB and drops the alpha: 0xFF204080 gives (32, 64, 128).
Rgb rgbOf(std::uint32_t argb) {
    return {static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

::testing::AssertionResult near(const char*, const char*, Rgb actual, Rgb expected) {
    // The tolerance holds for each channel by itself, so an expected 128 accepts 116 to 140. That
    // leaves room for rounding in blends and rasterising, yet keeps the colours used here well
    // apart. The two unnamed parameters are the expression texts that EXPECT_PRED_FORMAT2 passes
    // along.
    const int tolerance = 12;
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel is (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
           << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// Also what a pixel reads as where no picture was drawn, so the tests use it for "nothing here".
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb RED{255, 0, 0};
constexpr Rgb GREEN{0, 255, 0};
constexpr Rgb BLUE{0, 0, 255};

// A 300 x 400 screen through a camera of half-height 4: 50 pixels per world unit, world (0, 0) at
// screen (150, 200).
struct Offscreen : ::testing::Test {
    // Members are built in this order, and the presenter's initialiser uses both the folder and
    // the runtime's log, so it has to stay below them.
    test::SceneFiles files{"offscreen"};
    Runtime rt{{.screenWidth = 300, .screenHeight = 400}};
    OffscreenPresenter presenter{files.dir(), rt.log()};
    // Set in SetUp() and not owned: the camera belongs to the object created there.
    Camera* camera = nullptr;

    // Sorting layers are named from back to front, so "Front" is drawn over "Back". The log is
    // captured for the tests that count its lines, and with no sink it stays out of the test
    // output.
    void SetUp() override {
        camera = &rt.create("MainCamera").add<Camera>();
        camera->orthographicSize = 4;
        rt.setMainCamera(camera);
        rt.setSortingLayers({"Back", "Front"});
        rt.log().startCapture();
        rt.log().setSink(nullptr);
    }

    // A name already registered gives back its existing texture, and w and h are then ignored: the
    // size from the first call for a name holds. The name also serves as the source the pixels are
    // read from.
    const Texture& texture(const std::string& name, int w = 100, int h = 100) {
        if (const Texture* t = rt.texture(name))
            return *t;
        return rt.addTexture({name, w, h, name});
    }
    // Position is the centre and w and h are world units, so the default picture covers 50 x 50
    // pixels. The returned reference lets a test change layer, order or material before it draws.
    PictureRenderer& picture(const std::string& source, float x, float y, float w = 1, float h = 1) {
        SceneObject& o = rt.create(source);
        o.setPosition({x, y, 0});
        return o.add<PictureRenderer>(&texture(source), w, h);
    }
    // Counts from the top-left corner with y downwards, against the world's upward y.
    Rgb at(int x, int y) const { return rgbOf(presenter.pixel(x, y)); }
    void draw() { presenter.present(rt); }
};

// World (-2, 2) is 100 pixels left of and above the middle, at (50, 100). The square reaches from
// 25 to 75 across and from 75 to 125 down, so the two black points lie 5 pixels beyond its right
// and bottom edges.
TEST_F(Offscreen, PicturesLandWhereTheCameraPutsThem) {
    picture("red.svg", -2, 2);
    draw();
    ASSERT_EQ(presenter.width(), 300);
    ASSERT_EQ(presenter.height(), 400);
    EXPECT_PRED_FORMAT2(near, at(50, 100), RED); // centre
    EXPECT_PRED_FORMAT2(near, at(27, 77), RED);  // just inside the top-left corner
    EXPECT_PRED_FORMAT2(near, at(80, 100), BLACK);
    EXPECT_PRED_FORMAT2(near, at(50, 130), BLACK);
}

// Red is created first in both pairs, so painting in order of creation would leave blue on top.
// The left pair differs in layer alone, the right pair in order alone.
TEST_F(Offscreen, LayersAndOrderDecideWhatIsOnTop) {
    picture("red.svg", -2, 2).sortingLayer = "Front";
    picture("blue.svg", -2, 2).sortingLayer = "Back";
    picture("red.svg", 2, 2).order = 1;
    picture("blue.svg", 2, 2).order = 0;
    draw();
    EXPECT_PRED_FORMAT2(near, at(50, 100), RED);
    EXPECT_PRED_FORMAT2(near, at(250, 100), RED);
}

TEST_F(Offscreen, MaterialColourTintsAndFades) {
    // The tint multiplies the picture's colour: white times (0, 1, 0) is green.
    picture("white.svg", -2, 2).material.color = {0, 1, 0, 1};
    picture("white.svg", 2, 2).material.color = {1, 1, 1, 0.5f};
    PictureRenderer& gone = picture("red.svg", 0, -2);
    gone.material.color.a = 0;
    draw();
    EXPECT_PRED_FORMAT2(near, at(50, 100), GREEN);
    // Half-transparent white over black gives 255 x 0.5, about 128. The extra parentheses keep the
    // preprocessor from splitting the braces at their commas.
    EXPECT_PRED_FORMAT2(near, at(250, 100), (Rgb{128, 128, 128}));
    EXPECT_PRED_FORMAT2(near, at(150, 300), BLACK);
}

TEST_F(Offscreen, TextureOffsetPicksASheetCellFromTheTopLeft) {
    struct Case {
        float u, v;
        Rgb colour;
    };
    // Offsets are fractions of the sheet and v grows downwards: (0, 0.5) is the lower left cell.
    // With a scale of 0.5 each picture shows a quarter of the sheet.
    const Case cases[] = {{0, 0, RED}, {0.5f, 0, GREEN}, {0, 0.5f, BLUE}, {0.5f, 0.5f, {255, 255, 0}}};
    // Centres at -2.25, -0.75, 0.75 and 2.25 leave half a unit, 25 pixels, between neighbouring
    // squares, so one cell's samples cannot fall on another.
    float x = -2.25f;
    for (const Case& c : cases) {
        PictureRenderer& cell = picture("sheet.svg", x, 0);
        cell.material.textureOffset = {c.u, c.v};
        cell.material.textureScale = {0.5f, 0.5f};
        x += 1.5f;
    }
    draw();
    for (int i = 0; i < 4; ++i) {
        // The same centres in pixels, rounded down by the cast: 37, 112, 187 and 262.
        const int cx = static_cast<int>(150 + (-2.25f + 1.5f * static_cast<float>(i)) * 50);
        SCOPED_TRACE("cell " + std::to_string(i));
        // The whole quad shows one cell: its corners are the cell's colour too.
        EXPECT_PRED_FORMAT2(near, at(cx, 200), cases[i].colour);
        // A square reaches 25 pixels from its centre, so 20 is still inside. A picture showing the
        // whole sheet would have another cell's colour at one of these corners.
        EXPECT_PRED_FORMAT2(near, at(cx - 20, 180), cases[i].colour);
        EXPECT_PRED_FORMAT2(near, at(cx + 20, 220), cases[i].colour);
    }
}

TEST_F(Offscreen, RotationAboutZTurnsCounterClockwise) {
    // The bar is red on its left half, blue on its right; a quarter turn counter-clockwise stands it up
    // with blue on top.
    SceneObject& bar = picture("bar.svg", 0, 0, 2, 0.2f).object();
    // The bar is 100 x 10 pixels. Standing up it covers x from 145 to 155 and y from 150 to 250,
    // so (180, 200), which the lying bar would cover, must be black.
    bar.setRotation({0, 0, 90});
    draw();
    EXPECT_PRED_FORMAT2(near, at(150, 170), BLUE);
    EXPECT_PRED_FORMAT2(near, at(150, 230), RED);
    EXPECT_PRED_FORMAT2(near, at(180, 200), BLACK);
}

TEST_F(Offscreen, RotationAboutXAndScaleShapeThePicture) {
    // Turned 60 degrees about x the square is half as tall; scaled twice as wide by its parent.
    SceneObject& parent = rt.create("parent");
    // The scale sits on the parent so that the test also covers what a child takes over from it.
    // Half-width 25 becomes 50, while the turn shrinks half-height 25 by cos 60 = 0.5 to 12.5.
    parent.setLocalScale({2, 1, 1});
    PictureRenderer& square = picture("red.svg", 0, 0);
    square.object().setParent(&parent);
    square.object().setRotation({60, 0, 0});
    draw();
    EXPECT_PRED_FORMAT2(near, at(150, 210), RED);   // 10 px below the centre: inside 12.5
    EXPECT_PRED_FORMAT2(near, at(150, 216), BLACK); // beyond the shortened half-height
    EXPECT_PRED_FORMAT2(near, at(195, 200), RED);   // 45 px right: inside the doubled half-width of 50
    EXPECT_PRED_FORMAT2(near, at(205, 200), BLACK);
}

TEST_F(Offscreen, CameraPositionAndAspectMapTheWorld) {
    // Half-width 4 x 0.5 = 2 units over 150 pixels: 75 pixels per unit across, 50 down; the camera looks
    // at (1, 1).
    camera->setAspect(0.5f);
    // The point the camera looks at lands in the middle of the screen, (150, 200). The picture at
    // (2, 1) is one unit to its right, 75 pixels, which gives 225 on the same row.
    camera->object().setPosition({1, 1, 0});
    picture("red.svg", 2, 1, 0.4f, 0.4f);
    draw();
    EXPECT_PRED_FORMAT2(near, at(225, 200), RED);
    EXPECT_PRED_FORMAT2(near, at(225 + 13, 200), RED); // 0.2 units is 15 px across
    EXPECT_PRED_FORMAT2(near, at(225 + 18, 200), BLACK);
    EXPECT_PRED_FORMAT2(near, at(225, 200 + 8), RED); // and 10 px down
    EXPECT_PRED_FORMAT2(near, at(225, 200 + 13), BLACK);
}

TEST_F(Offscreen, GlyphTexturesDrawLettersWithAnOutline) {
    // The 40 x 60 design size and the 2 x 3 quad have the same proportions, so the glyph is not
    // stretched.
    const Texture& digit = rt.addTexture({"digit", 40, 60, "glyph:ScoreNum:8"});
    SceneObject& o = rt.create("digit");
    o.add<PictureRenderer>(&digit, 2.0f, 3.0f); // 100 x 150 pixels around the centre
    draw();
    int fill = 0;
    int dark = 0;
    // The fill's blue is summed separately above and below y = 200, the middle of the box. Cream
    // holds more blue than amber, so a gradient drawn upside down would give the lower half the
    // larger sum.
    long topBlue = 0;
    long bottomBlue = 0;
    for (int y = 125; y < 275; ++y)
        for (int x = 100; x < 200; ++x) {
            const Rgb p = at(x, y);
            // Bright red with a fair amount of green counts as fill, dim red with little blue as
            // outline. The black background has no red and falls in neither group, and blended
            // pixels between the ranges are left out.
            if (p.r > 200 && p.g > 100) {
                ++fill;
                (y < 200 ? topBlue : bottomBlue) += p.b;
            } else if (p.r > 20 && p.r < 90 && p.b < 40) {
                ++dark;
            }
        }
    EXPECT_GT(fill, 1500) << "the digit's fill";
    EXPECT_GT(dark, 300) << "its dark outline";
    EXPECT_GT(topBlue, bottomBlue) << "cream at the top, amber at the bottom";
    EXPECT_PRED_FORMAT2(near, at(102, 127), BLACK) << "the box's corner stays clear";
}

TEST_F(Offscreen, ScreenshotIsAReadablePng) {
    picture("blue.svg", -2, 2);
    draw();
    const std::string path = files.path("shot.png");
    std::string error;
    ASSERT_TRUE(presenter.savePng(path, error)) << error;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The PNG may load in another pixel format. Converting gives a new surface whose pixels
    // rgbOf() can read, so the loaded one can be freed right after.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr);
    EXPECT_EQ(argb->w, 300);
    EXPECT_EQ(argb->h, 400);
    // Rows are pitch bytes apart, which can be more than width x 4, so the step to row 100 is made
    // in bytes before column 50 is read as a 32-bit pixel.
    const auto* row = static_cast<const std::uint8_t*>(argb->pixels) + 100 * argb->pitch;
    EXPECT_PRED_FORMAT2(near, rgbOf(reinterpret_cast<const std::uint32_t*>(row)[50]), BLUE);
    SDL_FreeSurface(argb);
    // A folder that does not exist is not created: saving returns false and leaves the system's
    // message in error.
    EXPECT_FALSE(presenter.savePng(files.path("no/such/folder/shot.png"), error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST_F(Offscreen, AMissingPictureIsSaidOnceAndSkipped) {
    picture("nothing-here.svg", -2, 2);
    picture("red.svg", 2, 2);
    // Drawn twice because a message repeated per frame would first show in the second one. The red
    // picture checks that the missing one does not stop the rest of the frame.
    draw();
    draw();
    int lines = 0;
    for (const auto& line : rt.log().captured())
        lines += line.text.find("nothing-here.svg") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_PRED_FORMAT2(near, at(50, 100), BLACK);
    EXPECT_PRED_FORMAT2(near, at(250, 100), RED);
}

TEST_F(Offscreen, ScreenSizeChangesResizeTheFrame) {
    draw();
    // The presenter takes up the new size when it next presents; width() and height() describe the
    // frame it last drew.
    rt.setScreenSize(120, 200);
    draw();
    EXPECT_EQ(presenter.width(), 120);
    EXPECT_EQ(presenter.height(), 200);
}

TEST_F(Offscreen, AScreenBeyondTheLargestSideIsNotDrawn) {
    picture("red.svg", 0, 0);
    std::string error;
    // One side at a time is a pixel too long while the other stays at 8, so width and height are
    // each shown to be tested against the limit.
    for (const auto& [w, h] : {std::pair{OffscreenPresenter::LARGEST_SIDE + 1, 8},
                               std::pair{8, OffscreenPresenter::LARGEST_SIDE + 1}}) {
        // A good frame comes first: width() must then fall to 0, which shows that the earlier
        // frame is not left behind to be read or saved as if it were current.
        draw();
        rt.setScreenSize(w, h);
        draw();
        EXPECT_EQ(presenter.width(), 0) << w << "x" << h;
        EXPECT_FALSE(presenter.savePng(files.path("big.png"), error));
        EXPECT_NE(error.find("larger than 4096 pixels a side"), std::string::npos) << error;
        rt.setScreenSize(300, 400);
    }
    draw();
    EXPECT_EQ(presenter.width(), 300) << "a screen that fits is drawn again";
    EXPECT_TRUE(presenter.savePng(files.path("small.png"), error)) << error;
}

TEST_F(Offscreen, ChangesAreWhereSomethingAppearedMovedChangedOrWent) {
    // Pictures of 1 x 1 unit: 50 x 50 pixels, bounds one pixel wider on each side.
    PictureRenderer& still = picture("red.svg", -2, 2);
    PictureRenderer& mover = picture("red.svg", 2, 2);
    PictureRenderer& tinted = picture("red.svg", 2, -2);
    PictureRenderer& leaving = picture("red.svg", -2, -2);
    // Takes a fresh layout of the scene as it stands. The earlier result keeps its old values
    // while the scene changes, which is what makes the two comparable.
    auto layout = [&] { return SceneDrawer::layout(rt, rt.drawList()); };
    using Rect = SceneDrawer::Rect;
    const auto before = layout();
    EXPECT_TRUE(SceneDrawer::changes(before, layout()).empty()) << "nothing changed";

    // At first the mover covers y from 75 to 125, with its margin 74 to 126; one unit lower that
    // is 124 to 176. The two overlap by 2 pixels and join into 74 to 176, a height of 102.
    mover.object().setPosition({2, 1, 0}); // 50 px down: old and new place touch, one rectangle
    tinted.material.color.a = 0.5f;
    leaving.object().setActive(false);
    picture("blue.svg", 0, 0);
    (void)still;
    std::vector<Rect> rects = SceneDrawer::changes(before, layout());
    // Searches the whole list, so the test does not depend on the order of the rectangles.
    // Together with the count of four it rules out extra ones.
    auto has = [&](Rect r) {
        return std::any_of(rects.begin(), rects.end(), [&](const Rect& x) {
            return x.x == r.x && x.y == r.y && x.w == r.w && x.h == r.h;
        });
    };
    EXPECT_EQ(rects.size(), 4u);
    EXPECT_TRUE(has({224, 74, 52, 102})) << "the mover, old and new place";
    EXPECT_TRUE(has({224, 274, 52, 52})) << "the tinted one";
    EXPECT_TRUE(has({24, 274, 52, 52})) << "where the hidden one was";
    EXPECT_TRUE(has({124, 174, 52, 52})) << "the new one";
    for (const Rect& r : rects)
        EXPECT_FALSE(r.touches({24, 74, 52, 52})) << "the still one is left alone";

    // A change of drawing order is a change too, even in place.
    const auto settled = layout();
    // Its place and colour are as before, so the single rectangle can come from nothing but the
    // order.
    still.order = 5;
    rects = SceneDrawer::changes(settled, layout());
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(has({24, 74, 52, 52}));
}

TEST_F(Offscreen, ManyScatteredChangesBecomeOneRectangle) {
    // The dots stand 9.5 pixels apart across, alternately near the top and the bottom, so none
    // touches its neighbour. Their centres run from x = 10 to about 285, the span the one
    // rectangle must cover.
    std::vector<PictureRenderer*> dots;
    for (int i = 0; i < 30; ++i)
        dots.push_back(
            &picture("red.svg", -2.8f + 0.19f * static_cast<float>(i), (i % 2) ? 3.5f : -3.5f, 0.1f, 0.1f));
    const auto before = SceneDrawer::layout(rt, rt.drawList());
    // Less green does not alter the look of a red dot; a different colour in the quad is enough to
    // count as a change.
    for (PictureRenderer* d : dots)
        d->material.color.g = 0.5f;
    const auto rects = SceneDrawer::changes(before, SceneDrawer::layout(rt, rt.drawList()));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_LE(rects[0].x, 10);
    EXPECT_GE(rects[0].x + rects[0].w, 285);
}

TEST(PictureCacheBucket, RoundsUpInSmallStepsOfWholeEighths) {
    int previous = 0;
    // Steps of 0.5 are exact in a float, so the loop does not drift. It ends below the cap of
    // 4096, past which a bucket can no longer be as large as the size asked for.
    for (float pixels = 0; pixels <= 3000; pixels += 0.5f) {
        const int b = PictureCache::bucket(pixels);
        ASSERT_GE(b, pixels) << pixels;
        ASSERT_EQ(b % 8, 0) << pixels;
        // Limits the waste: 100 pixels may take at most 127, so 104, 112 or 120.
        ASSERT_LE(b, std::max(8.0f, pixels * 1.19f + 8)) << pixels;
        ASSERT_GE(b, previous) << pixels;
        previous = b;
    }
    EXPECT_EQ(PictureCache::bucket(1e9f), 4096);
}

TEST_F(Offscreen, AGrowingPictureRasterisesAFewSizesNotOnePerFrame) {
    // Natural size 50 px (100 design pixels); grown to 200 px in 60 frames.
    PictureRenderer& p = picture("red.svg", 0, 0, 4, 4);
    for (int frame = 0; frame <= 60; ++frame) {
        // The first frame has scale 0, so a picture without any extent must also get through
        // drawing. Its width then grows by about 3.3 pixels a frame.
        p.object().setLocalScale({frame / 60.0f, frame / 60.0f, 1});
        draw();
    }
    ASSERT_NE(presenter.pictures(), nullptr);
    // The upper limit shows that rasters are shared between frames, the lower one that a small
    // raster is not simply stretched all the way to 200 pixels.
    EXPECT_LE(presenter.pictures()->rasterised(), 10u);
    EXPECT_GE(presenter.pictures()->rasterised(), 5u);
    EXPECT_PRED_FORMAT2(near, at(150 + 95, 200), RED) << "drawn at its full size at the end";
}

TEST_F(Offscreen, AFillingBarIsRasterisedOnce) {
    // A time bar of 400 x 20 design pixels filling in steps that each hold for a few frames.
    const Texture& bar = rt.addTexture({"bar", 400, 20, "bar.svg"});
    SceneObject& o = rt.create("bar");
    // At full scale 200 x 10 pixels, half the design size. The steps only make it narrower than
    // that, so the one raster can be squeezed to fit and no width needs its own.
    o.add<PictureRenderer>(&bar, 4.0f, 0.2f);
    for (int step = 1; step <= 20; ++step) {
        o.setLocalScale({static_cast<float>(step) / 20, 1, 1});
        for (int frame = 0; frame < 6; ++frame)
            draw();
    }
    ASSERT_NE(presenter.pictures(), nullptr);
    EXPECT_EQ(presenter.pictures()->rasterised(), 1u);
    EXPECT_PRED_FORMAT2(near, at(60, 200), RED);
    EXPECT_PRED_FORMAT2(near, at(240, 200), BLUE);
}

TEST_F(Offscreen, AFlatVeilGrowingOverThePageIsMadeOnceAndCoversItToItsEdges) {
    // Half-transparent blue, one pixel, drawn 200 x 300 px at full size over a red page.
    auto pixel = std::make_shared<const Bitmap>(Bitmap{1, 1, {0, 0, 255, 128}});
    const Texture& veil = rt.addTexture({"veil", 48, 80, {}, pixel});
    picture("red.svg", 0, 0, 6, 8);
    for (int frame = 0; frame <= PictureCache::STEADY; ++frame)
        draw(); // the page's pictures settle
    ASSERT_NE(presenter.pictures(), nullptr);
    // Taken after the page has settled, so that whatever is rasterised from here on is due to the
    // veil.
    const std::size_t before = presenter.pictures()->rasterised();
    SceneObject& o = rt.create("veil");
    o.add<PictureRenderer>(&veil, 4.0f, 6.0f).order = 1;
    for (int frame = 0; frame <= 60; ++frame) {
        const float s = 0.1f + 0.9f * static_cast<float>(frame) / 60;
        o.setLocalScale({s, s, 1});
        draw();
    }
    EXPECT_EQ(presenter.pictures()->rasterised(), before + 1) << "the veil once, whatever its size";
    const Rgb veiled{127, 0, 128};
    EXPECT_PRED_FORMAT2(near, at(150, 200), veiled);
    // At full size the veil covers x from 50 to 250 and y from 50 to 350. The corners must have
    // the full colour, with no fading where the single pixel is stretched.
    EXPECT_PRED_FORMAT2(near, at(51, 51), veiled);   // just inside the top-left corner
    EXPECT_PRED_FORMAT2(near, at(248, 348), veiled); // and the bottom-right one
    EXPECT_PRED_FORMAT2(near, at(48, 200), RED);
    EXPECT_PRED_FORMAT2(near, at(150, 352), RED);
}

} // namespace

// A window repaints only the rectangles that changed, each cleared and drawn clipped: over frames of
// pictures that move, turn, fade, change layer, appear, hide and go, that must leave exactly the pixels a
// full redraw of each frame gives.
TEST_F(Offscreen, RepaintingTheChangesEqualsAFullRedrawFrameAfterFrame) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 300, 400, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        // Has a block of its own so that the drawer is gone before the renderer it was given is
        // destroyed.
        SceneDrawer drawer(renderer, files.dir(), rt.log());
        std::vector<PictureRenderer*> pictures;
        const char* sources[] = {"red.svg", "blue.svg", "white.svg", "sheet.svg"};
        for (int i = 0; i < 12; ++i)
            pictures.push_back(
                &picture(sources[i % 4], -2.4f + 0.45f * static_cast<float>(i), (i % 3 - 1) * 1.5f));
        // Whatever moves, turns or destroys the parent reaches this child too, so one action can
        // change two places on screen.
        pictures[3]->object().setParent(&pictures[2]->object());
        // A fixed seed repeats the same actions in each run, so a failing frame can be reproduced.
        Random random(7);
        // Describes what the surface shows at the moment; the next layout is compared with it to
        // find what to repaint.
        std::vector<SceneDrawer::Quad> onScreen = SceneDrawer::layout(rt, rt.drawList());
        // This black is also what SDL_RenderFillRect uses in the loop to clear a changed
        // rectangle.
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        drawer.draw(onScreen);
        for (int frame = 0; frame < 60; ++frame) {
            // The upper bound of range() is left out, as an index equal to the size would be past
            // the end.
            PictureRenderer& p =
                *pictures[static_cast<std::size_t>(random.range(0, static_cast<int>(pictures.size())))];
            SceneObject& o = p.object();
            switch (random.range(0, 6)) {
            case 0:
                o.setLocalPosition(o.localPosition() +
                                   Vec3{random.rangeFloat(-0.5f, 0.5f), random.rangeFloat(-0.5f, 0.5f), 0});
                break;
            case 1:
                o.setLocalRotation({0, 0, random.rangeFloat(0.0f, 90.0f)});
                break;
            case 2:
                p.material.color.a = random.rangeFloat(0.2f, 1.0f);
                break;
            case 3:
                p.sortingLayer = p.sortingLayer == "Front" ? "Back" : "Front";
                break;
            case 4:
                o.setActive(!o.activeSelf());
                break;
            default:
                pictures.push_back(&picture(sources[frame % 4], random.rangeFloat(-2.0f, 2.0f),
                                            random.rangeFloat(-3.0f, 3.0f)));
                if (frame % 2 == 0) {
                    pictures.front()->object().destroy(); // with what hangs under it
                    // Goes through the whole list because a child is destroyed along with its
                    // parent. It has to happen before the next pick, which could otherwise land on
                    // a destroyed object.
                    std::erase_if(pictures, [](const PictureRenderer* q) { return q->object().destroyed(); });
                }
                break;
            }
            // Both renderings come after this step, so they show the same state of the scene.
            rt.step();
            std::vector<SceneDrawer::Quad> next = SceneDrawer::layout(rt, rt.drawList());
            for (const SceneDrawer::Rect& r : SceneDrawer::changes(onScreen, next)) {
                const SDL_Rect clip{r.x, r.y, r.w, r.h};
                // The clip keeps a picture that is partly inside the rectangle from painting
                // outside it, where a translucent one would be blended a second time over itself.
                // Filling first removes what the last frame left there.
                SDL_RenderSetClipRect(renderer, &clip);
                SDL_RenderFillRect(renderer, &clip);
                drawer.draw(next, r);
            }
            SDL_RenderSetClipRect(renderer, nullptr);
            // SDL queues drawing commands; without the flush the surface's pixels, read directly
            // below, could still lack the last of them.
            SDL_RenderFlush(renderer);
            onScreen.swap(next);
            draw();
            int differ = 0;
            for (int y = 0; y < 400; ++y)
                for (int x = 0; x < 300; ++x) {
                    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
                    const std::uint32_t repainted = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
                    // Compared exactly, with no tolerance, and without the alpha byte.
                    differ += repainted != (presenter.pixel(x, y) & 0xFFFFFF);
                }
            ASSERT_EQ(differ, 0) << "pixels that differ from a full redraw after frame " << frame;
        }
    }
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
