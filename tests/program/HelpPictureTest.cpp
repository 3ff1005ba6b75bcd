// The help page's lines as they are drawn: the scene's bitmap font through the software renderer, at the
// desktop window's size and, as the truth to compare with, at four times that.
#include "app/GameControl.h"
#include "app/HelpPage.h"
#include "data/GameData.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/sdl/OffscreenPresenter.h"
#include "runtime/sdl/PictureCache.h"
#include "scene/GameScene.h"
#include "scene/HelpScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace glint;

namespace {

// One glyph as drawn: where its object stands and the centre of its bright fill, in screen pixels.
struct Glyph {
    float object;
    float ink;
};

// Every line of every help screen, drawn alone on black at the given screen size.
class DrawnHelp {
public:
    DrawnHelp(int width, int height)
        : rt_(Runtime::Options{.seed = 3, .screenWidth = width, .screenHeight = height}) {
        rt_.log().setSink(nullptr);
        GameData::setStore(nullptr);
        GameData::Init = false;
        GameControl::GAME_STATE = 0;
        GameControl::GAME_BEFORE_STATE = 0;
        GameScene::build(rt_, GLINT_BINARY_DIR "/src/sounds");
        rt_.step();
        rt_.step();
        GameControl& control = *rt_.find("GameControl")->get<GameControl>();
        control.GoToPage(GameControl::HELP_INDEX, nullptr);
        for (int i = 0; i < 60; ++i)
            rt_.step();
        help_ = control.CurGameView.get()->get<HelpPage>();
    }

    HelpPage& page() { return *help_; }

    // The glyphs of each line of the screen shown, left to right.
    std::vector<std::vector<Glyph>> lines() {
        rt_.step(); // lets go of the lines of the screen before
        // Only the lines are drawn, each raster at its drawn size (which it takes once it has been drawn at
        // one size for a while).
        for (PictureRenderer* r : rt_.drawList()) {
            bool inLine = false;
            for (const SceneObject* o = &r->object(); o && !inLine; o = o->parent())
                inLine = o->name().starts_with("Txt");
            r->enabled = inLine;
        }
        for (int i = 0; i <= PictureCache::STEADY; ++i)
            presenter_.present(rt_);

        std::vector<std::vector<Glyph>> out;
        for (const ObjectRef& anchor : help_->Txt) {
            if (!anchor || anchor->children().empty())
                continue;
            const SceneObject& text = *anchor->children().front();
            std::vector<Glyph> line;
            for (const auto& glyph : text.children())
                line.push_back({rt_.mainCamera()->worldToScreen(glyph->position()).x, 0});
            const int y = static_cast<int>(std::lround(rt_.mainCamera()->worldToScreen(text.position()).y));
            // Rows up to nearly halfway to the next line, which hold the letters and nothing of their
            // neighbours.
            const float halfPitch = HelpScene::PITCH * 0.45f * static_cast<float>(presenter_.height()) / 800;
            measure(line, y, static_cast<int>(halfPitch));
            out.push_back(std::move(line));
        }
        return out;
    }

private:
    static int brightness(std::uint32_t argb) {
        return std::min({static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF),
                         static_cast<int>(argb & 0xFF)});
    }

    // The fills of neighbouring letters stand apart (their outlines are dark), so each run of columns with
    // bright pixels is one letter. Its centre is the mean column weighted by brightness above the outline's,
    // which grows with the share of each pixel the fill covers, over the run and the columns at its ends
    // that the fill only touches.
    void measure(std::vector<Glyph>& line, int y, int halfHeight) const {
        const int width = presenter_.width();
        std::vector<double> weight(static_cast<std::size_t>(width) + 2, 0);
        std::vector<bool> bright(weight.size(), false);
        for (int x = 0; x < width; ++x)
            for (int row = y - halfHeight; row <= y + halfHeight; ++row) {
                const int b = brightness(presenter_.pixel(x, row));
                weight[static_cast<std::size_t>(x) + 1] += std::max(0, b - OUTLINE);
                bright[static_cast<std::size_t>(x) + 1] = bright[static_cast<std::size_t>(x) + 1] || b > 128;
            }
        std::size_t next = 0;
        for (std::size_t x = 1; x + 1 < weight.size(); ++x) {
            if (!bright[x] || bright[x - 1])
                continue;
            std::size_t end = x;
            while (bright[end + 1])
                ++end;
            double sum = 0;
            double moment = 0;
            for (std::size_t c = x - 1; c <= end + 1; ++c) {
                sum += weight[c];
                moment += weight[c] * (static_cast<double>(c) - 0.5); // column c - 1, at its middle
            }
            if (next < line.size())
                line[next].ink = static_cast<float>(moment / sum);
            ++next;
        }
        EXPECT_EQ(next, line.size()) << "one run of bright columns per letter, at y " << y;
    }

    // The outline's brightness and a little more.
    static constexpr int OUTLINE = 20;

    Runtime rt_;
    OffscreenPresenter presenter_{GLINT_SOURCE_ASSETS, rt_.log()};
    HelpPage* help_ = nullptr;
};

// The glyphs of every line of every screen, drawn at the given size. One run time at a time: handles
// resolve in the run time made last.
std::vector<std::vector<std::vector<Glyph>>> drawnScreens(int width, int height) {
    DrawnHelp help(width, height);
    std::vector<std::vector<std::vector<Glyph>>> screens;
    for (int screen = 0; screen < static_cast<int>(help.page().HelpText.size()); ++screen) {
        help.page().showScreen(screen);
        screens.push_back(help.lines());
    }
    return screens;
}

TEST(HelpPicture, LettersAreDrawnOneAdvanceApartToWithinAPixel) {
    // At 553 x 922 (the window on a 1024-pixel-high desktop) a letter's fill is some 15 pixels wide, and
    // rounding each glyph's raster and place on its own used to leave gaps 3 or 4 pixels apart ("GRO UPS").
    // Where the font's own shapes put each letter is read from the same lines drawn four times as large.
    // Letters stand on whole pixels, so two neighbours may each be up to half a pixel off, in opposite
    // directions; the large drawing places its own letters to within a quarter of a small pixel.
    const float tolerance = 1 + 2 * 0.125f;
    const auto drawn = drawnScreens(553, 922);
    const auto truth = drawnScreens(553 * 4, 922 * 4);
    ASSERT_EQ(drawn.size(), HelpScene::SCREENS.size());
    ASSERT_EQ(truth.size(), drawn.size());
    for (std::size_t screen = 0; screen < drawn.size(); ++screen) {
        ASSERT_EQ(drawn[screen].size(), truth[screen].size());
        for (std::size_t l = 0; l < drawn[screen].size(); ++l) {
            const std::vector<Glyph>& small = drawn[screen][l];
            const std::vector<Glyph>& large = truth[screen][l];
            const std::string_view text = HelpScene::SCREENS[screen][l];
            ASSERT_EQ(small.size(), large.size()) << text;
            // How far each letter's fill stands off the place its object and its shape give it.
            std::vector<float> off;
            for (std::size_t g = 0; g < small.size(); ++g)
                off.push_back((small[g].ink - small[g].object) - (large[g].ink - large[g].object) / 4);
            std::ostringstream offs;
            for (float o : off)
                offs << std::round(o * 10) / 10 << " ";
            for (std::size_t g = 1; g < off.size(); ++g)
                EXPECT_LE(std::abs(off[g] - off[g - 1]), tolerance)
                    << "letters " << g - 1 << " and " << g << " of \"" << text << "\": " << offs.str();
        }
    }
}

} // namespace
