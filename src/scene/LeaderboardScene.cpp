/*
 * Registers the pictures and the template from which the leaderboard window is built. No window is
 * made at registration: the builder runs for each instance, lays out veil, panel, title, buttons
 * and headings, and hands the window component its buttons, its font and empty anchors for the
 * texts that change. The builder looks up the font and the shared pictures when it runs, so they
 * must be registered by then.
 */
#include "scene/LeaderboardScene.h"

#include "display/GameButton.h"
#include "display/UFont.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "scene/SceneKit.h"
#include "windows/LeaderboardWins.h"

#include <array>

namespace glint {

namespace {

constexpr float PX = SceneKit::PX;
constexpr const char* LAYER = LeaderboardWins::LAYER;

// Name, width and height in design px. The window's other pictures, shade and icon_back, are
// looked up by name and must already be registered elsewhere.
constexpr SceneKit::Art ART[] = {{"board_panel", 440, 720}, {"name_field", 260, 40}};

// Drawing orders within the layer: veil, panel, field and buttons, texts (3, set by the window).
constexpr int SHADE = -2;
constexpr int PANEL = -1;
// The window stands at the frame's centre; design px.
constexpr float CX = 240;
constexpr float CY = 400;
// Larger than the 480 by 800 frame, with 160 px to spare in width and 200 in height.
constexpr float SHADE_WIDTH = 640;
constexpr float SHADE_HEIGHT = 1000;
constexpr int TITLE_HEIGHT = 40;
constexpr float TITLE_Y = 86;
constexpr float NAME_Y = 158;
constexpr float STATS_Y = 196;
// The two tables: a heading, then ROWS rows, ROW_STEP apart.
constexpr float LOCAL_HEAD_Y = 234;
constexpr float LOCAL_Y = 258;
constexpr float WORLD_HEAD_Y = 484;
constexpr float WORLD_Y = 506;
// Limits how far ROWS can grow: a row of index 11 would fall at 258 + 231 = 489, past
// WORLD_HEAD_Y, and in the second table at 506 + 231 = 737, past STATUS_Y.
constexpr float ROW_STEP = 21;
constexpr float STATUS_Y = 724;
// Column centres: own games (place, score, level, date) and all players (place, name, score).
constexpr std::array<float, 4> LOCAL_COLUMNS = {66, 150, 240, 358};
constexpr std::array<float, 3> WORLD_COLUMNS = {66, 190, 358};

// An object with a place but no picture (the texture is null), for a text to hang on; x and y are
// design px.
SceneObject& anchor(Runtime& rt, const char* name, SceneObject& parent, float x, float y) {
    return SceneKit::spriteAt(rt, name, &parent, nullptr, LAYER, x, y);
}

// A heading of the window's font, made with the window, in its gold style.
void heading(Runtime& rt, SceneObject& root, const char* name, const char* text, float x, float y,
             float scale) {
    SceneObject& at = anchor(rt, name, root, x, y);
    // Without the font template the heading stays an empty anchor and the rest of the window is
    // still built.
    if (const Template* font = rt.templateNamed("UFont_link")) {
        SceneObject& label = rt.instantiate(*font, &at);
        if (auto* glyphs = label.get<UFont>()) {
            glyphs->Scale = scale;
            glyphs->init(1, text, LAYER, 3);
        }
    }
}

} // namespace

void LeaderboardScene::registerTemplates(Runtime& rt) {
    SceneKit::addArt(rt, ART);
    rt.addTemplate(
        {LeaderboardWins::TEMPLATE, [](SceneObject& root) {
             Runtime& r = root.runtime();
             auto& window = root.add<LeaderboardWins>();
             window.SetFlashPostion(CX, CY);
             window.UFont_link = r.templateNamed("UFont_link");

             // The veil also takes the touches that miss the window's buttons.
             SceneObject& shade = r.create("Shade", &root);
             auto& veil = shade.add<PictureRenderer>(r.texture("shade"), SHADE_WIDTH * PX, SHADE_HEIGHT * PX);
             veil.sortingLayer = LAYER;
             veil.order = SHADE;
             auto& blocker = shade.add<TouchArea>(SHADE_WIDTH * PX, SHADE_HEIGHT * PX);
             // Matches the veil's picture, the lowest order in the window: the blocker must rank
             // under the buttons, or it would take their touches too.
             blocker.sortingLayer = LAYER;
             blocker.order = SHADE;
             SceneKit::spriteAt(r, "Panel", &root, r.texture("board_panel"), LAYER, CX, CY, PANEL);
             SceneKit::spriteAt(r, "Title", &root,
                                &SceneKit::glyphText(r, "text1", "LEADERBOARD", TITLE_HEIGHT), LAYER, CX,
                                TITLE_Y, 2);

             SceneObject& back =
                 SceneKit::buttonAt(r, "CloseBtn", &root, r.texture("icon_back"), LAYER, 62, TITLE_Y);
             // The 64 px icon comes out 48 px wide, from x 38 to 86, clear of the panel's left
             // edge at 20.
             back.setLocalScale({0.75f, 0.75f, 1});
             window.CloseBtn = back.get<GameButton>();
             heading(r, root, "NameHead", "NAME", 98, NAME_Y, 0.7f);
             SceneObject& field =
                 SceneKit::buttonAt(r, "NameBtn", &root, r.texture("name_field"), LAYER, 290, NAME_Y);
             window.NameBtn = field.get<GameButton>();
             window.NameTxt = &anchor(r, "NameTxt", root, 280, NAME_Y);
             window.StatsTxt = &anchor(r, "StatsTxt", root, CX, STATS_Y);

             heading(r, root, "LocalHead", "YOUR BEST GAMES", CX, LOCAL_HEAD_Y, 0.7f);
             heading(r, root, "WorldHead", "ALL PLAYERS", CX, WORLD_HEAD_Y, 0.7f);
             for (int row = 0; row < LeaderboardWins::ROWS; ++row) {
                 const auto at = static_cast<std::size_t>(row);
                 // The cells of a table share one object name, so the window tells them apart only
                 // by these arrays, row first and then column. Row 2, for example, stands at y 300
                 // here and at 548 in the second table.
                 for (std::size_t c = 0; c < LOCAL_COLUMNS.size(); ++c)
                     window.LocalCells[at][c] = &anchor(r, "LocalCell", root, LOCAL_COLUMNS[c],
                                                        LOCAL_Y + ROW_STEP * static_cast<float>(row));
                 for (std::size_t c = 0; c < WORLD_COLUMNS.size(); ++c)
                     window.WorldCells[at][c] = &anchor(r, "WorldCell", root, WORLD_COLUMNS[c],
                                                        WORLD_Y + ROW_STEP * static_cast<float>(row));
             }
             window.StatusTxt = &anchor(r, "StatusTxt", root, CX, STATUS_Y);
         }});
}

} // namespace glint
