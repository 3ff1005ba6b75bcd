/*
 * Registers the pictures and templates for the explosions, the row sweep, the small stars and the
 * floating score. Each template pairs a name with a function that adds components to a new
 * object's root, and the functions capture by value the texture and template pointers they need,
 * looked up at registration. The textures must therefore be registered first, and within each
 * builder the parts come before the templates that refer to them. The code also relies on the
 * references returned by addTemplate staying good, because their addresses are kept long after the
 * builder has returned.
 */
#include "scene/EffectScene.h"

#include "display/GameScoreScript.h"
#include "display/Num.h"
#include "effects/Effect_RowBomb.h"
#include "effects/Effect_StarRadius.h"
#include "effects/Effect_starDis.h"
#include "effects/Explosion.h"
#include "effects/PopScore_style.h"
#include "effects/RemoveExplision.h"
#include "effects/Star_Small.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "scene/SceneKit.h"

#include <array>
#include <string>

namespace glint {

namespace {

constexpr int JEWELS = 5;
constexpr int SHEET = 256; // design px of a 4 x 4 sheet
// Share of the sheet's width and height that one cell takes: 64 of 256 design px.
constexpr float CELL = 0.25f;

// Drawn sizes, world units. A jewel's burst spans two cells of the board; the plain bomb's blast spans its
// diamond of five.
constexpr float BURST_SIZE = 0.84f;
constexpr float BLAST_SIZE = 2.2f;
constexpr float EMBERS_SIZE = 2.4f;
// Over the sheet's 16 cells this makes 0.8 s, against 0.48 s for the blast at flipbook's default
// of 0.03.
constexpr float EMBERS_SPEED = 0.05f; // seconds per cell: the embers outlast the blast
constexpr float STAR_SIZE = 0.8f;     // at scale 1; a sweep's stars start at about a quarter of it
constexpr float SMALL_STAR_SIZE = 1.0f;

// The score label: a digit picture's height in design px, the distance between digits in world units and
// the number of digit slots (a tap scores at most four digits).
constexpr int DIGIT_HEIGHT = 34;
constexpr float DIGIT_ADVANCE = 0.19f;
constexpr int DIGITS = 4;

// Drawing orders on the "Effect" layer, back to front.
enum Order { BURST = 0, BLAST = 1, EMBERS = 2, BAND = 3, STARS = 4, SCORE = 10 };

// Must match a name in the list GameScene::build gives to setSortingLayers, where it stands
// between "Block" and "UI".
const char* const LAYER = "Effect";

// Gives o a square picture and the Explosion that animates it. The size is that of one cell as
// drawn, in world units, not of the whole sheet; speed is in seconds per cell.
void flipbook(SceneObject& o, const Texture* sheet, float size, int order, float speed = 0.03f) {
    auto& picture = o.add<PictureRenderer>(sheet, size, size);
    picture.sortingLayer = LAYER;
    picture.order = order;
    // Narrows the picture to a single cell; at full scale all 16 frames would show side by side.
    picture.material.textureScale = {CELL, CELL};
    o.add<Explosion>().speed = speed;
}

// Registers a template for a square picture of a fixed world size, whatever the texture's own
// size: the 32 px spark and the 24 px star both come out 0.8 wide. The result refers to the
// template as registered, so callers can keep its address.
const Template& sizedPicture(Runtime& rt, std::string name, const Texture* texture, float size, int order) {
    return rt.addTemplate({std::move(name), [=](SceneObject& root) {
                               auto& picture = root.add<PictureRenderer>(texture, size, size);
                               picture.sortingLayer = LAYER;
                               picture.order = order;
                           }});
}

// Registers one burst for each jewel colour and the bomb's two-part explosion. The number at the
// end links sheet and template, so "explosion_3" is played by "Exp_3".
void explosions(Runtime& rt) {
    for (int i = 0; i < JEWELS; ++i) {
        const Texture* sheet = rt.texture("explosion_" + std::to_string(i));
        rt.addTemplate({"Exp_" + std::to_string(i),
                        [sheet](SceneObject& root) { flipbook(root, sheet, BURST_SIZE, BURST); }});
    }
    // The blast and its embers end by themselves, the embers last; the holder goes after them.
    const Texture* blast = rt.texture("explosion_sheet");
    const Texture* embers = rt.texture("explosion_embers");
    rt.addTemplate({"BombExplosion", [blast, embers](SceneObject& root) {
                        // Taken from the object being filled, so the function need not hold on to
                        // the rt of the registration call.
                        Runtime& r = root.runtime();
                        flipbook(r.create("Blast", &root), blast, BLAST_SIZE, BLAST);
                        // Sits beside the blast as a second child of the holder, drawn over it
                        // (order 2 against 1) and running on its own slower clock.
                        flipbook(r.create("Embers", &root), embers, EMBERS_SIZE, EMBERS, EMBERS_SPEED);
                        root.add<RemoveExplision>();
                    }});
}

// Works from the smallest part up: band, star pictures, flying star, then the effect that is
// handed them all as templates. The small star and its ring follow as a separate pair.
void sweep(Runtime& rt) {
    const Texture* band = rt.texture("band");
    const Template* bandTemplate = &rt.addTemplate({"RowBomb_BG_link", [band](SceneObject& root) {
                                                        SceneKit::addPicture(root, band, LAYER, BAND);
                                                        root.add<Sprite>();
                                                    }});
    // A star's pictures by "Type": a sweep throws off the gold star.
    const std::array<const Template*, 2> pictures{
        &sizedPicture(rt, "StarDis_Spark", rt.texture("star_small"), STAR_SIZE, STARS),
        &sizedPicture(rt, "StarDis_Star", rt.texture("star"), STAR_SIZE, STARS),
    };
    const Template* star =
        &rt.addTemplate({"StarDis_link", [pictures](SceneObject& root) {
                             // The order is the meaning here: index 0 is the spark and index 1 the
                             // gold star, so a new picture belongs at the end of the array.
                             root.add<Effect_starDis>().Bg.assign(pictures.begin(), pictures.end());
                         }});
    // Looked up once, now, and the pointer kept; "Timer_link" has to be registered before this
    // runs.
    const Template* timer = rt.templateNamed("Timer_link");
    rt.addTemplate({"RowBomb_link", [timer, bandTemplate, star](SceneObject& root) {
                        auto& effect = root.add<Effect_RowBomb>();
                        effect.TimerLink = timer;
                        effect.RowBomb_BG_link = bandTemplate;
                        effect.StarDis_link = star;
                    }});

    // The same texture as the spark above, but in its own template, since this one is drawn at 1.0
    // instead of 0.8 and carries Star_Small.
    const Texture* small = rt.texture("star_small");
    const Template* smallStar = &rt.addTemplate({"Star_Small", [small](SceneObject& root) {
                                                     auto& picture = root.add<PictureRenderer>(
                                                         small, SMALL_STAR_SIZE, SMALL_STAR_SIZE);
                                                     picture.sortingLayer = LAYER;
                                                     picture.order = STARS;
                                                     root.add<Star_Small>();
                                                 }});
    rt.addTemplate({"StarRadius_link",
                    [smallStar](SceneObject& root) { root.add<Effect_StarRadius>().StarObj = smallStar; }});
}

// Builds the label in three layers: ten digit pictures, a slot that holds all ten, and the label
// whose number uses the slot.
void scoreLabel(Runtime& rt) {
    std::array<const Template*, 10> digits{};
    for (int d = 0; d < 10; ++d) {
        const std::string n = std::to_string(d);
        const Texture& glyph = SceneKit::glyphText(rt, "text1", n, DIGIT_HEIGHT);
        // The index equals the digit shown: 7 is stored at digits[7] as "PopScore_7".
        digits[static_cast<std::size_t>(d)] =
            &SceneKit::pictureTemplate(rt, "PopScore_" + n, &glyph, LAYER, SCORE);
    }
    // Captures the array by value, as the local one is gone by the time a slot is made.
    const Template* slot =
        &rt.addTemplate({"PopScore_Num", [digits](SceneObject& root) { root.add<Num>().ScoreNum = digits; }});
    rt.addTemplate({"PopScore_link", [slot](SceneObject& root) {
                        auto& label = root.add<PopScore_style>();
                        // The number lives on a child, "Txt", and the label on the root keeps a
                        // pointer to it, so the child must stay for as long as the label uses it.
                        auto& number = root.runtime().create("Txt", &root).add<GameScoreScript>();
                        number.num = slot;
                        number.Name = "ScoreNum";
                        number.wei = DIGITS;
                        number.numWidth = DIGIT_ADVANCE;
                        // Same layer and order as the digit templates above; change them together.
                        number.SortName = LAYER;
                        number.SortId = SCORE;
                        label.Txt = &number;
                    }});
}

} // namespace

// Has to run before registerTemplates, whose builders fetch these textures by the same names.
void EffectScene::registerContent(Runtime& rt) {
    for (int i = 0; i < JEWELS; ++i) {
        const std::string name = "explosion_" + std::to_string(i);
        rt.addTexture({name, SHEET, SHEET, "art/" + name + ".svg"});
    }
    rt.addTexture({"explosion_sheet", SHEET, SHEET, "art/explosion_sheet.svg"});
    rt.addTexture({"explosion_embers", SHEET, SHEET, "art/explosion_embers.svg"});
    // As wide as the 480 px background, so the band reaches across the whole design width.
    rt.addTexture({"band", 480, 42, "art/band.svg"});
    rt.addTexture({"star", 24, 24, "art/star.svg"});
    rt.addTexture({"star_small", 32, 32, "art/star_small.svg"});
}

// The three builders pass nothing to one another; sweep is the one that looks up "Timer_link".
void EffectScene::registerTemplates(Runtime& rt) {
    explosions(rt);
    sweep(rt);
    scoreLabel(rt);
}

} // namespace glint
