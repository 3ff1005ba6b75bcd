#include "scene/WindowScene.h"

#include "display/GameButton.h"
#include "display/GameScoreScript.h"
#include "display/Sprite.h"
#include "runtime/Bitmap.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "scene/PageScene.h"
#include "scene/SceneKit.h"
#include "windows/OverWins.h"
#include "windows/Pausewins.h"
#include "windows/newRecord.h"

#include <cstdint>
#include <memory>
#include <string>

namespace glint {

namespace {

constexpr float PX = SceneKit::PX;
constexpr const char* LAYER = "wins";
// Drawing orders within the layer: shade, panel, buttons (their captions one above), labels, digits.
constexpr int SHADE = -2;
constexpr int PANEL = -1;
static_assert(newRecord::LABEL_ORDER < SHADE, "the new-record badge draws under the windows");
// The windows stand at the frame's centre; their parts are placed by offsets from it, design px.
constexpr float CX = 240;
constexpr float CY = 400;
// The shade covers more than the frame, so the edges of a stretched screen stay veiled too.
constexpr float SHADE_WIDTH = 640;
constexpr float SHADE_HEIGHT = 1000;
// Deep violet at 62 %.
constexpr std::uint8_t SHADE_RGBA[4] = {0x0a, 0x04, 0x20, 159};
constexpr int TITLE_HEIGHT = 46;
// The pause window's line about the other games stays inside the panel's content well (344 px wide).
constexpr float MORE_WIDTH = 316;
constexpr float TITLE_Y = -160;

SceneObject& at(Runtime& rt, const char* name, SceneObject& parent, float dx, float dy,
                const Texture* texture = nullptr, int order = 0) {
    return SceneKit::spriteAt(rt, name, &parent, texture, LAYER, CX + dx, CY + dy, order);
}

Ref<GameButton> button(Runtime& rt, SceneObject& parent, const char* name, const char* icon, float dx,
                       float dy, const std::string& caption = "") {
    return SceneKit::buttonAt(rt, name, &parent, rt.texture(icon), LAYER, CX + dx, CY + dy, caption)
        .get<GameButton>();
}

// The veil over the page and the panel, with the window's title in its band. The veil also takes the
// touches that miss the window's buttons, so nothing behind the window can be pressed.
void frame(Runtime& rt, SceneObject& root, const char* title) {
    SceneObject& shade = rt.create("Shade", &root);
    auto& veil = shade.add<PictureRenderer>(rt.texture("shade"), SHADE_WIDTH * PX, SHADE_HEIGHT * PX);
    veil.sortingLayer = LAYER;
    veil.order = SHADE;
    auto& blocker = shade.add<TouchArea>(SHADE_WIDTH * PX, SHADE_HEIGHT * PX);
    blocker.sortingLayer = LAYER;
    blocker.order = SHADE;
    at(rt, "Panel", root, 0, 0, rt.texture("window"), PANEL);
    at(rt, "Title", root, 0, TITLE_Y, &SceneKit::glyphText(rt, "text1", title, TITLE_HEIGHT), 2);
}

// A counter of the windows: score digits on the windows' layer, centred.
Ref<GameScoreScript> counter(Runtime& rt, SceneObject& root, const char* name, float dy) {
    auto& num = at(rt, name, root, 0, dy).add<GameScoreScript>();
    num.num = rt.templateNamed("Num_link");
    num.Effect_Link = rt.templateNamed("ChangeTweenNum_link");
    num.Name = "ScoreNum";
    num.wei = 9;
    num.Sale = 1.15f;
    num.numWidth = PageScene::digitAdvance() * num.Sale;
    num.SortName = LAYER;
    num.SortId = 3;
    return &num;
}

} // namespace

void WindowScene::registerTemplates(Runtime& rt) {
    // One flat colour: a single pixel that the drawer stretches, so a growing window costs no raster.
    auto veil =
        std::make_shared<Bitmap>(Bitmap{1, 1, {SHADE_RGBA[0], SHADE_RGBA[1], SHADE_RGBA[2], SHADE_RGBA[3]}});
    rt.addTexture({"shade", 48, 80, {}, std::move(veil)});
    const Template* font = rt.templateNamed("UFont_link");

    rt.addTemplate({"OverWins_link", [font](SceneObject& root) {
                        Runtime& r = root.runtime();
                        auto& window = root.add<OverWins>();
                        window.ScoreLabel = "Score";
                        window.BestLabel = "HighScore";
                        window.SetFlashPostion(CX, CY);
                        window.UFont_link = font;
                        frame(r, root, "GAME OVER");
                        window.ScoreTxt = &at(r, "ScoreTxt", root, 0, -88);
                        window.ScoreNum = counter(r, root, "ScoreNum", -42);
                        window.BestTxt = &at(r, "BestTxt", root, 0, 14);
                        window.BestNum = counter(r, root, "BestNum", 60);
                        window.MenuBtn = button(r, root, "MenuBtn", "button", -46, 140, "MENU");
                        window.RankBtn = button(r, root, "RankBtn", "icon_rank", 120, 140);
                    }});

    rt.addTemplate({"Pausewins_link", [font](SceneObject& root) {
                        Runtime& r = root.runtime();
                        auto& window = root.add<Pausewins>();
                        window.MoreLabel = "VIEW OUR OTHER GAME OR APP";
                        window.SetFlashPostion(CX, CY);
                        window.UFont_link = font;
                        frame(r, root, "PAUSED");
                        window.ReumseBtn = button(r, root, "ReumseBtn", "button", 0, -40, "RESUME");
                        window.MenuBtn = button(r, root, "MenuBtn", "button", 0, 50, "MENU");
                        window.Moretxt = &at(r, "Moretxt", root, 0, 145);
                        window.MoretxtWidth = MORE_WIDTH * PX;
                    }});

    // The badge stands over the top of the field, where the board is emptiest.
    rt.addTemplate({"record_link", [font](SceneObject& root) {
                        Runtime& r = root.runtime();
                        auto& badge = root.add<newRecord>();
                        badge.RecordLabel = "New Record";
                        root.add<Sprite>().SetFlashPostion(CX, 212);
                        badge.UFont_link = font;
                        SceneObject& ribbon =
                            SceneKit::spriteAt(r, "Ribbon", &root, r.texture("badge_record"), LAYER, CX, 212,
                                               newRecord::LABEL_ORDER - 1);
                        ribbon.setLocalScale({1.9f, 1.9f, 1});
                        badge.recordTxt =
                            &SceneKit::spriteAt(r, "recordTxt", &root, nullptr, LAYER, CX + 4, 218);
                    }});
}

} // namespace glint
