/*
 * Registers the board's pictures and builds two larger things from templates: a jewel block and
 * the whole game page. The register methods look up textures and templates by name, and the
 * lambdas they hand over run later, when an object is made, to wire those pointers into Block and
 * MainPage. They depend on the order content, templates, page, since each later step looks up
 * names an earlier one registered. The lambdas hold plain pointers, so textures and templates must
 * stay at their addresses while objects can still be made from them. Layout is in design pixels
 * with y growing downwards, and PX converts to scene units.
 */
#include "scene/BoardScene.h"

#include "board/Block.h"
#include "board/KeyboardPlay.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/GameButton.h"
#include "display/GameScoreScript.h"
#include "display/IntervalTimer.h"
#include "display/ScreenAdaptation.h"
#include "display/Sprite.h"
#include "effects/MarkerPulse.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "scene/PageScene.h"
#include "scene/SceneKit.h"

#include <array>
#include <cmath>
#include <string>

namespace glint {

namespace {

constexpr float PX = SceneKit::PX;
// Jewel kinds are numbered 0 to 4, and the number is part of the names "jewel_", "Jewel_" and
// "Exp_". Raising it also needs new entries in the art table and matching array sizes in Block and
// MainPage.
constexpr int JEWELS = 5;

// Sizes in design pixels, as drawn.
constexpr SceneKit::Art BOARD_ART[] = {
    {"jewel_0", 42, 42},          {"jewel_1", 42, 42},       {"jewel_2", 42, 42},      {"jewel_3", 42, 42},
    {"jewel_4", 42, 42},          {"bomb", 42, 42},          {"bomb_row", 42, 42},     {"bomb_col", 42, 42},
    {"direction_marker", 16, 16}, {"board_frame", 478, 560}, {"time_bar_bg", 462, 14}, {"time_bar", 462, 14},
    {"preview_bg", 462, 34},      {"cursor", 48, 48},
};

// The board's frame, time bar and preview strip, design px.
constexpr float BOARD_CENTRE_X = 240;
constexpr float TIME_BAR_Y = 768;
// Must equal the width of "time_bar" in the art table: half of it, 231, places both the bar's left
// end and its picture.
constexpr float TIME_BAR_LENGTH = 462;
// The head of the game page, design px.
constexpr float HEAD_CAPTION_Y = 36;
constexpr float HEAD_COUNTER_Y = 82;
constexpr float HEAD_DIGIT_SCALE = 0.85f;
constexpr float PAUSE_X = 436;
constexpr float PAUSE_Y = 62;

// How far the board's offsets have been raised for the screen, design px.
float boardLift() {
    // Half of main_off_y, converted from scene units to design pixels and rounded down to a whole
    // pixel: an offset worth 101 px gives 50. It is read at the moment of the call, so the page
    // sees the value current when it is built.
    return std::floor(ScreenAdaptation::main_off_y * 0.5f / PX);
}

// The head of the game page: level, score and best, each a caption over its counter, and the pause button.
void pageHead(Runtime& r, SceneObject& root, MainPage& page, const Texture* pauseIcon) {
    // The last three columns are references into the page, so filling a row's fields writes
    // straight to MainPage. The const on the table does not prevent that, as it does not reach
    // through a reference.
    const struct {
        const char* caption;
        const char* text;
        const char* counter;
        float x;
        int digits;
        ObjectRef& anchor;
        std::string& words;
        Ref<GameScoreScript>& num;
    } displays[] = {
        {"LevelTxt", "LV", "LevelNum", 58, 3, page.LevelTxt, page.LevelCaption, page.LevelNum},
        {"ScoreTxt", "SCORE", "ScoreNum", 186, 7, page.ScoreTxt, page.ScoreCaption, page.ScoreNum},
        {"HighTxt", "BEST", "HighNum", 328, 7, page.HighTxt, page.HighCaption, page.HighNum}};
    for (const auto& d : displays) {
        // This object gets no picture; it only marks the caption's place, and the words go to the
        // page separately.
        d.anchor = &SceneKit::spriteAt(r, d.caption, &root, nullptr, "GroundLayer", d.x, HEAD_CAPTION_Y);
        d.words = d.text;
        auto& num = SceneKit::spriteAt(r, d.counter, &root, nullptr, "UI", d.x, HEAD_COUNTER_Y)
                        .add<GameScoreScript>();
        num.num = r.templateNamed("Num_link");
        num.Effect_Link = r.templateNamed("ChangeTweenNum_link");
        num.Name = "ScoreNum";
        num.wei = d.digits;
        num.Sale = HEAD_DIGIT_SCALE;
        // The advance shrinks with the digits, so the spacing keeps its proportion: an advance of
        // 20 becomes 17 at scale 0.85.
        num.numWidth = PageScene::digitAdvance() * HEAD_DIGIT_SCALE;
        d.num = &num;
    }
    page.PauseButton =
        SceneKit::buttonAt(r, "PauseButton", &root, pauseIcon, "UI", PAUSE_X, PAUSE_Y).get<GameButton>();
}

// Keyboard play, with its cursor drawn over the jewels.
void keyboardCursor(Runtime& r, SceneObject& root, const Texture* picture) {
    auto& keys = root.add<KeyboardPlay>();
    SceneObject& cursor = r.create("KeyCursor", &root);
    // Shares the jewels' layer, so the order 3 has to stay above theirs and above the direction
    // marker's 1.
    SceneKit::addPicture(cursor, picture, "Block", 3);
    keys.Cursor = &cursor;
}

} // namespace

void BoardScene::registerContent(Runtime& rt) {
    SceneKit::addArt(rt, BOARD_ART);
}

void BoardScene::registerTemplates(Runtime& rt) {
    std::array<const Template*, JEWELS> jewels{};
    for (int i = 0; i < JEWELS; ++i) {
        const std::string n = std::to_string(i);
        // The index is the jewel's number, so slot 2 holds "Jewel_2"; the explosions on the page
        // are indexed the same way.
        jewels[static_cast<std::size_t>(i)] =
            &SceneKit::pictureTemplate(rt, "Jewel_" + n, rt.texture("jewel_" + n), "Block");
    }
    // The order plain, row, column is handed to Block as it stands, so swapping entries changes
    // the picture behind an index.
    const std::array<const Template*, 3> bombs{
        &SceneKit::pictureTemplate(rt, "Bomb_Plain", rt.texture("bomb"), "Block"),
        &SceneKit::pictureTemplate(rt, "Bomb_Row", rt.texture("bomb_row"), "Block"),
        &SceneKit::pictureTemplate(rt, "Bomb_Col", rt.texture("bomb_col"), "Block"),
    };
    const Texture* marker = rt.texture("direction_marker");
    // The address is kept while more templates are added below, so it relies on addTemplate's
    // result staying put.
    const Template* direct = &rt.addTemplate({"Direct_link", [marker](SceneObject& root) {
                                                  SceneKit::addPicture(root, marker, "Block", 1);
                                                  root.add<MarkerPulse>();
                                              }});
    // The arrays are captured by value because this runs for later blocks, after the local ones
    // are gone.
    rt.addTemplate({"Block", [jewels, bombs, direct](SceneObject& root) {
                        auto& block = root.add<Block>();
                        block.blocks = jewels;
                        block.BounsImgs = bombs;
                        block.Direct_link = direct;
                        // The touch area follows the grid's cell size rather than the picture's,
                        // so a change of artwork leaves it alone.
                        const float size = static_cast<float>(GameConfig::BLOCK_SIZE) * PX;
                        root.add<TouchArea>(size, size);
                    }});

    rt.addTemplate({"Timer_link", [](SceneObject& root) { root.add<IntervalTimer>(); }});
    rt.addTemplate({"Empty_link", [](SceneObject& root) { root.add<Sprite>(); }});
}

void BoardScene::registerPage(Runtime& rt) {
    const Template* block = rt.templateNamed("Block");
    const Template* timer = rt.templateNamed("Timer_link");
    const Template* empty = rt.templateNamed("Empty_link");
    std::array<const Template*, JEWELS> explosions{};
    for (int i = 0; i < JEWELS; ++i)
        explosions[static_cast<std::size_t>(i)] = rt.templateNamed("Exp_" + std::to_string(i));
    const Template* bombExplosion = rt.templateNamed("BombExplosion");
    const Template* sweep = rt.templateNamed("RowBomb_link");
    const Template* pop = rt.templateNamed("PopScore_link");
    const Texture* frame = rt.texture("board_frame");
    const Texture* barBg = rt.texture("time_bar_bg");
    const Texture* bar = rt.texture("time_bar");
    const Texture* preview = rt.texture("preview_bg");
    const Texture* pauseIcon = rt.texture("icon_pause");
    const Texture* cursorPicture = rt.texture("cursor");

    rt.addTemplate({"MainPage", [=](SceneObject& root) {
                        // Taken from the object, not from rt: naming rt in this lambda would make
                        // its by-value capture copy the whole Runtime.
                        Runtime& r = root.runtime();
                        auto& page = root.add<MainPage>();
                        page.Empty_link = empty;
                        page.Block_link = block;
                        page.Timer_link = timer;
                        page.Exp_link = explosions;
                        page.BombExplosion = bombExplosion;
                        page.RowBomb_link = sweep;
                        page.PopScore_link = pop;
                        // The font's, the windows' and the popup's templates come after the board's.
                        page.UFont_link = r.templateNamed("UFont_link");
                        page.record_link = r.templateNamed("record_link");
                        page.OverWins_link = r.templateNamed("OverWins_link");
                        page.Pausewins_link = r.templateNamed("Pausewins_link");
                        page.PopUp_link = r.templateNamed("PopUp_link");
                        pageHead(r, root, page, pauseIcon);
                        keyboardCursor(r, root, cursorPicture);

                        // The frame stands around the field, rows 0 to 12 and the columns' full width.
                        // The board's offsets have been raised for the screen already, and the page's
                        // adaptation raises the frame as much again: it is placed as on the design frame.
                        const float size = static_cast<float>(GameConfig::BLOCK_SIZE);
                        // BHOLD_OFF_Y is the middle of row 0, already raised; adding the lift
                        // undoes that, and half a cell leads up to the field's top edge. With an
                        // offset of 50, a lift of 50 and cells of 40, the top is 80, and 13 rows
                        // put the frame's centre at 80 + 260 = 340.
                        const float fieldTop =
                            static_cast<float>(GameConfig::BHOLD_OFF_Y) + boardLift() - size / 2;
                        const float fieldHeight = size * GameConfig::DIMENSION_Y;
                        page.KuangBG = &SceneKit::spriteAt(r, "KuangBG", &root, frame, "GroundLayer",
                                                           BOARD_CENTRE_X, fieldTop + fieldHeight / 2);
                        // No lift is added back here, unlike for the frame: the strip uses the
                        // offset as it stands when the page is built, and the page gets no
                        // reference to it.
                        SceneKit::spriteAt(r, "NextBg", &root, preview, "GroundLayer", BOARD_CENTRE_X,
                                           static_cast<float>(GameConfig::NBHOLD_OFF_Y));

                        // The bar's object sits at the bar's left end and its picture to the right of it,
                        // so that scaling the object fills the bar from the left.
                        SceneObject& track = SceneKit::spriteAt(r, "TimeBg", &root, barBg, "GroundLayer",
                                                                BOARD_CENTRE_X, TIME_BAR_Y);
                        page.TimeBg = &track;
                        SceneObject& fill = r.create("timeBar", &track);
                        fill.setLocalPosition({-TIME_BAR_LENGTH / 2 * PX, 0, 0});
                        // Starts empty. Only the x scale should change: at 0.5 the picture's
                        // centre moves to 115.5 px from the left end and its width to 231, so it
                        // covers exactly the left half of the track.
                        fill.setLocalScale({0, 1, 1});
                        SceneObject& fillPicture = r.create("timeBarFill", &fill);
                        SceneKit::addPicture(fillPicture, bar, "GroundLayer", 1);
                        fillPicture.setLocalPosition({TIME_BAR_LENGTH / 2 * PX, 0, 0});
                        page.timeBar = &fill;
                    }});
}

} // namespace glint
