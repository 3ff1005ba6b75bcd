#include "scene/PageScene.h"

#include "app/HelpPage.h"
#include "app/HighPage.h"
#include "app/MenuPage.h"
#include "display/BaseSpriteAnim.h"
#include "display/ChangeTweenNum.h"
#include "display/GameButton.h"
#include "display/GameScoreScript.h"
#include "display/Num.h"
#include "display/SaleTweenNum.h"
#include "display/UFont.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "scene/HelpScene.h"
#include "scene/PromoScene.h"
#include "scene/SceneKit.h"

#include <array>
#include <cmath>
#include <string>

namespace glint {

namespace {

constexpr float PX = SceneKit::PX;

constexpr SceneKit::Art PAGE_ART[] = {
    {"icon_sound", 64, 64}, {"icon_cross", 64, 64}, {"icon_help", 64, 64},           {"icon_trophy", 64, 64},
    {"icon_rank", 64, 64},  {"icon_share", 64, 64}, {"icon_feedback", 64, 64},       {"icon_back", 64, 64},
    {"deco_line", 440, 20}, {"deco_edge", 480, 60}, {"menu_icon", 150, 150, "icon"}, {"icon_next", 64, 64},
    {"icon_prev", 64, 64},
};

// Advance of each character of UFont::Font_String in Comfortaa Bold, as a share of its cap height
// (measured with SDL_ttf's glyph metrics).
constexpr std::array<float, 36> COMFORTAA_ADVANCE = {
    0.897f, 0.923f, 1.000f, 1.000f, 0.897f, 0.808f, 1.000f, 1.115f, 0.385f, 0.808f, 0.859f, 0.821f,
    1.256f, 1.064f, 1.179f, 0.795f, 1.179f, 0.808f, 0.885f, 0.846f, 1.090f, 0.949f, 1.205f, 0.923f,
    0.859f, 0.949f, 0.744f, 0.500f, 0.756f, 0.769f, 0.833f, 0.808f, 0.744f, 0.705f, 0.744f, 0.744f,
};
// The bitmap text's glyph boxes are FONT_HEIGHT design px high; the glyph painter fits the capitals, outline
// included, into the box, which leaves them CAP_SHARE of its height, with an outline of OUTLINE_SHARE of
// the cap height around them.
constexpr int FONT_HEIGHT = 30;
constexpr float CAP_SHARE = 0.545f;
constexpr float OUTLINE_SHARE = 0.16f;
// Digits of the counters, design px; DejaVu's digits are all 0.96 of the cap height wide.
constexpr int DIGIT_HEIGHT = 40;
constexpr float DIGIT_ADVANCE = 0.96f;
// About the advance of a capital, as a share of the cap height.
constexpr float TYPICAL_ADVANCE = 0.9f;

// A glyph box wide enough for the glyph and its outline on both sides, and the advance that lets two
// outlines touch, in design px.
int glyphBoxWidth(float ratio, float cap) {
    return static_cast<int>(std::ceil(ratio * cap + 2 * OUTLINE_SHARE * cap));
}
float glyphAdvance(float ratio, float cap) {
    return ratio * cap + OUTLINE_SHARE * cap;
}

// One style of the bitmap font: a glyph template per character and its advance in world units.
void fontStyle(Runtime& rt, const char* style, std::array<const Template*, UFont::blank_Num>& glyphs,
               std::array<float, UFont::blank_Num>& sizes) {
    const float cap = FONT_HEIGHT * CAP_SHARE;
    for (int i = 0; i < UFont::blank_Num; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const std::string ch(1, UFont::Font_String[at]);
        const std::string source = std::string("glyph:") + style + ":" + ch;
        // A pixel to spare: a letter style draws the letter at its pen and never squeezes it, so a raster a
        // little larger than the design keeps its outline whole.
        const Texture& t =
            rt.addTexture({source, glyphBoxWidth(COMFORTAA_ADVANCE[at], cap) + 1, FONT_HEIGHT, source});
        // The text lays each glyph one advance of the glyph before it after the last, and the letter style
        // puts the pen one outline in from the box's left edge, so the box's left edge stands in one place
        // relative to the glyph's object whatever its width: a quarter of a typical advance back, so that a
        // line comes out centred on its anchor.
        const float inkX = (static_cast<float>(t.width) * 0.5f - TYPICAL_ADVANCE * cap * 0.25f) * PX;
        glyphs[at] = &rt.addTemplate({std::string("Font_") + style + "_" + ch, [&t, inkX](SceneObject& root) {
                                          SceneObject& ink = root.runtime().create("Ink", &root);
                                          ink.setLocalPosition({inkX, 0, 0});
                                          SceneKit::addPicture(ink, &t, "UI");
                                      }});
        sizes[at] = glyphAdvance(COMFORTAA_ADVANCE[at], cap) * PX;
    }
}

SceneObject& textAnchor(Runtime& rt, const char* name, SceneObject& parent, float x, float y) {
    return SceneKit::spriteAt(rt, name, &parent, nullptr, "UI", x, y);
}

Ref<GameButton> button(Runtime& rt, SceneObject& page, const char* name, const char* icon, float x, float y,
                       const std::string& caption = "") {
    return SceneKit::buttonAt(rt, name, &page, rt.texture(icon), "UI", x, y, caption).get<GameButton>();
}

// The sound button with its cross, which the page shows when sound is off.
template <class Page> void soundButton(Runtime& rt, SceneObject& root, Page& page, float x, float y) {
    page.SoundButton = button(rt, root, "SoundButton", "icon_sound", x, y);
    SceneObject& cross = rt.create("SoundX", &page.SoundButton->object());
    SceneKit::addPicture(cross, rt.texture("icon_cross"), "UI", 2);
    page.SoundX = &cross;
}

template <class Page> void decorations(Runtime& rt, SceneObject& root, Page& page, float lineY) {
    page.LineButton =
        &SceneKit::spriteAt(rt, "LineButton", &root, rt.texture("deco_line"), "GroundLayer", 240, lineY);
    page.BianButton =
        &SceneKit::spriteAt(rt, "BianButton", &root, rt.texture("deco_edge"), "GroundLayer", 240, 770);
}

// The title plate's caption box, design px: the plate between the jewels at its ends, less a margin, so
// that a long title is squeezed (or made smaller) before it reaches them.
constexpr int TITLE_WIDTH = 250;
constexpr int TITLE_HEIGHT = 46;

void title(Runtime& rt, SceneObject& root, const char* text, float y) {
    SceneObject& plate = SceneKit::spriteAt(rt, "Title", &root, rt.texture("logo"), "GroundLayer", 240, y);
    SceneObject& caption = rt.create("Caption", &plate);
    caption.setLocalPosition({0, 0.02f, 0});
    // Named apart from the text pictures of the same words elsewhere, which have other boxes.
    const std::string name = std::string("title:") + text;
    const Texture* picture = rt.texture(name);
    if (!picture)
        picture = &rt.addTexture({name, TITLE_WIDTH, TITLE_HEIGHT, std::string("glyph:text1:") + text});
    SceneKit::addPicture(caption, picture, "GroundLayer", 1);
}

} // namespace

float PageScene::digitAdvance() {
    return glyphAdvance(DIGIT_ADVANCE, DIGIT_HEIGHT * CAP_SHARE) * PX;
}

void PageScene::registerCommon(Runtime& rt) {
    SceneKit::addArt(rt, PAGE_ART);

    std::array<const Template*, UFont::blank_Num> fonts0{}, fonts1{};
    std::array<float, UFont::blank_Num> sizes0{}, sizes1{};
    fontStyle(rt, "letter0", fonts0, sizes0);
    fontStyle(rt, "letter1", fonts1, sizes1);
    rt.addTemplate({"UFont_link", [=](SceneObject& root) {
                        auto& font = root.add<UFont>();
                        font.Fonts = fonts0;
                        font.Sizes = sizes0;
                        font.Fonts1 = fonts1;
                        font.Sizes1 = sizes1;
                        font.Blank_width = FONT_HEIGHT * CAP_SHARE * 0.3f * PX;
                    }});

    const float digitCap = DIGIT_HEIGHT * CAP_SHARE;
    const int digitWidth = glyphBoxWidth(DIGIT_ADVANCE, digitCap);
    std::array<const Template*, 10> scoreDigits{}, gemDigits{};
    for (int d = 0; d < 10; ++d) {
        const std::string n = std::to_string(d);
        const Texture& score =
            rt.addTexture({"glyph:ScoreNum:" + n, digitWidth, DIGIT_HEIGHT, "glyph:ScoreNum:" + n});
        const Texture& gem =
            rt.addTexture({"glyph:GemNum:" + n, digitWidth, DIGIT_HEIGHT, "glyph:GemNum:" + n});
        scoreDigits[static_cast<std::size_t>(d)] =
            &SceneKit::pictureTemplate(rt, "ScoreNum_" + n, &score, "UI", 2);
        gemDigits[static_cast<std::size_t>(d)] = &SceneKit::pictureTemplate(rt, "GemNum_" + n, &gem, "UI", 2);
    }
    rt.addTemplate({"Num_link", [=](SceneObject& root) {
                        auto& slot = root.add<Num>();
                        slot.ScoreNum = scoreDigits;
                        slot.GemNum = gemDigits;
                    }});
    rt.addTemplate({"ChangeTweenNum_link", [](SceneObject& root) { root.add<ChangeTweenNum>(); }});
    rt.addTemplate({"SaleTweenNum_link", [](SceneObject& root) { root.add<SaleTweenNum>(); }});

    PromoScene::registerPopup(rt);
}

void PageScene::registerPages(Runtime& rt) {
    const Template* font = rt.templateNamed("UFont_link");
    const Template* numLink = rt.templateNamed("Num_link");
    const Template* countLink = rt.templateNamed("ChangeTweenNum_link");
    const Template* popup = rt.templateNamed("PopUp_link");

    rt.addTemplate({"MenuPage_link", [=](SceneObject& root) {
                        Runtime& r = root.runtime();
                        auto& page = root.add<MenuPage>();
                        page.PopUp_link = popup;
                        title(r, root, "GLINTFALL", 140);
                        SceneObject& icon = SceneKit::spriteAt(r, "Icon", &root, r.texture("menu_icon"),
                                                               "GroundLayer", 240, 320);
                        page.Icon_Anim = &icon.add<BaseSpriteAnim>();
                        page.PlayButton = button(r, root, "PlayButton", "button", 240, 490, "PLAY");
                        page.HelpBtn = button(r, root, "HelpBtn", "icon_help", 140, 590);
                        page.HighBtn = button(r, root, "HighBtn", "icon_trophy", 240, 590);
                        page.RankButton = button(r, root, "RankButton", "icon_rank", 340, 590);
                        page.FaceBookBtn = button(r, root, "FaceBookBtn", "icon_share", 290, 690);
                        soundButton(r, root, page, 190, 690);
                        decorations(r, root, page, 640);
                    }});

    rt.addTemplate({"HelpPage_link", [=](SceneObject& root) {
                        Runtime& r = root.runtime();
                        auto& page = root.add<HelpPage>();
                        page.PopUp_link = popup;
                        page.UFont_link = font;
                        title(r, root, "HOW TO PLAY", 140);
                        for (const HelpScene::Screen& screen : HelpScene::SCREENS)
                            page.HelpText.emplace_back(screen.begin(), screen.end());
                        page.TextScale = HelpScene::SCALE;
                        for (std::size_t i = 0; i < HelpScene::LINES; ++i) {
                            const std::string name = "Txt" + std::to_string(i + 1);
                            const float y = HelpScene::FIRST_Y + HelpScene::PITCH * static_cast<float>(i);
                            page.Txt.emplace_back(&textAnchor(r, name.c_str(), root, 240, y));
                        }
                        page.PrevButton = button(r, root, "PrevButton", "icon_prev", 60, 580);
                        page.NextButton = button(r, root, "NextButton", "icon_next", 420, 580);
                        page.PlayButton = button(r, root, "PlayButton", "button", 240, 580, "PLAY");
                        page.BackButton = button(r, root, "BackButton", "icon_back", 90, 690);
                        page.FeedBackBtn = button(r, root, "FeedBackBtn", "icon_feedback", 190, 690);
                        page.FaceBookBtn = button(r, root, "FaceBookBtn", "icon_share", 290, 690);
                        soundButton(r, root, page, 390, 690);
                        decorations(r, root, page, 640);
                    }});

    rt.addTemplate({"HighPage_link", [=](SceneObject& root) {
                        Runtime& r = root.runtime();
                        auto& page = root.add<HighPage>();
                        page.PopUp_link = popup;
                        page.UFont_link = font;
                        title(r, root, "BEST SCORE", 140);
                        SceneKit::spriteAt(r, "Trophy", &root, r.texture("icon_trophy"), "GroundLayer", 240,
                                           270)
                            .setLocalScale({2, 2, 1});
                        SceneObject& counter = SceneKit::spriteAt(r, "Num", &root, nullptr, "UI", 240, 400);
                        auto& num = counter.add<GameScoreScript>();
                        num.num = numLink;
                        num.Effect_Link = countLink;
                        num.Name = "ScoreNum";
                        num.wei = 9;
                        num.numWidth = PageScene::digitAdvance() * 1.3f;
                        num.Sale = 1.3f;
                        page.Num = &num;
                        page.PlayButton = button(r, root, "PlayButton", "button", 240, 530, "PLAY");
                        page.BackButton = button(r, root, "BackButton", "icon_back", 90, 690);
                        page.RankButton = button(r, root, "RankButton", "icon_rank", 190, 690);
                        page.FaceBookBtn = button(r, root, "FaceBookBtn", "icon_share", 290, 690);
                        soundButton(r, root, page, 390, 690);
                        decorations(r, root, page, 640);
                    }});
}

} // namespace glint
