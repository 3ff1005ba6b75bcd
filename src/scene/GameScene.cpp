#include "scene/GameScene.h"

#include "board/Block.h"
#include "board/MainPage.h"
#include "data/GameConfig.h"
#include "display/IntervalTimer.h"
#include "display/MusicManage.h"
#include "display/SoundManage.h"
#include "display/Sprite.h"
#include "effects/Effect_RowBomb.h"
#include "effects/Explosion.h"
#include "effects/MarkerPulse.h"
#include "effects/PopScore_style.h"
#include "runtime/AudioOutput.h"
#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "scene/ClipSynth.h"

#include <array>
#include <string>

namespace glint {

namespace {

constexpr int SAMPLE_RATE = GameScene::SAMPLE_RATE;
constexpr float PX = 0.01f; // world units per design pixel

struct Art {
    const char* name;
    int width;
    int height;
};

// Sizes in design pixels, as drawn.
constexpr Art ART[] = {
    {"jewel_0", 42, 42},           {"jewel_1", 42, 42},      {"jewel_2", 42, 42},
    {"jewel_3", 42, 42},           {"jewel_4", 42, 42},      {"bomb", 42, 42},
    {"bomb_row", 42, 42},          {"bomb_col", 42, 42},     {"direction_marker", 16, 16},
    {"explosion_sheet", 256, 256}, {"star", 24, 24},         {"band", 480, 42},
    {"board_frame", 478, 560},     {"background", 480, 800}, {"time_bar_bg", 462, 14},
    {"time_bar", 462, 14},         {"preview_bg", 462, 34},  {"button", 200, 64},
    {"button_round", 64, 64},      {"icon_pause", 64, 64},   {"window", 400, 420},
    {"badge_record", 160, 80},     {"logo", 400, 120},
};

constexpr const char* CLIPS[] = {"HighScoreClip", "BubbleClip", "AddScoreClip", "CrushClip", "BombClip",
                                 "rowBombClip",   "BounsClip",  "AddRowClip",   "ErrorClip", "GameOverClip"};

// Explosion tints, by jewel colour code: the colour of that code's jewel picture.
constexpr Color EXPLOSION_TINTS[] = {
    {1.0f, 0.40f, 0.40f, 1}, {0.45f, 0.65f, 1.0f, 1}, {0.45f, 1.0f, 0.55f, 1},
    {1.0f, 0.82f, 0.35f, 1}, {0.82f, 0.50f, 1.0f, 1},
};
constexpr Color BOMB_TINT{1.0f, 0.75f, 0.45f, 1};

// The board's frame, time bar and preview strip, design px.
constexpr float BOARD_CENTRE_X = 240;
constexpr float TIME_BAR_Y = 768;
constexpr float TIME_BAR_LENGTH = 462;

PictureRenderer& addPicture(SceneObject& o, const Texture* texture, const char* layer, int order = 0) {
    const float w = texture ? static_cast<float>(texture->width) * PX : 0;
    const float h = texture ? static_cast<float>(texture->height) * PX : 0;
    auto& renderer = o.add<PictureRenderer>(texture, w, h);
    renderer.sortingLayer = layer;
    renderer.order = order;
    return renderer;
}

const Template& pictureTemplate(Runtime& rt, std::string name, const Texture* texture, const char* layer,
                                int order = 0) {
    return rt.addTemplate(
        {std::move(name), [=](SceneObject& root) { addPicture(root, texture, layer, order); }});
}

// A sprite object with a picture, at a design position.
SceneObject& spriteAt(Runtime& rt, const char* name, SceneObject* parent, const Texture* texture,
                      const char* layer, float x, float y, int order = 0) {
    SceneObject& o = rt.create(name, parent);
    addPicture(o, texture, layer, order);
    o.add<Sprite>().SetFlashPostion(x, y);
    return o;
}

void registerContent(Runtime& rt, bool withTune) {
    for (const Art& art : ART)
        rt.addTexture({art.name, art.width, art.height, std::string("art/") + art.name + ".svg"});
    for (const char* name : CLIPS)
        rt.addClip({name, SAMPLE_RATE, ClipSynth::synthesise(name, SAMPLE_RATE)});
    rt.addClip({"Tune", SAMPLE_RATE,
                withTune ? ClipSynth::synthesise("Tune", SAMPLE_RATE) : std::vector<std::int16_t>{}});
}

void registerTemplates(Runtime& rt) {
    std::array<const Template*, 5> jewels{};
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        jewels[static_cast<std::size_t>(i)] =
            &pictureTemplate(rt, "Jewel_" + n, rt.texture("jewel_" + n), "Block");
    }
    const std::array<const Template*, 3> bombs{
        &pictureTemplate(rt, "Bomb_Plain", rt.texture("bomb"), "Block"),
        &pictureTemplate(rt, "Bomb_Row", rt.texture("bomb_row"), "Block"),
        &pictureTemplate(rt, "Bomb_Col", rt.texture("bomb_col"), "Block"),
    };
    const Texture* marker = rt.texture("direction_marker");
    const Template* direct = &rt.addTemplate({"Direct_link", [marker](SceneObject& root) {
                                                  addPicture(root, marker, "Block", 1);
                                                  root.add<MarkerPulse>();
                                              }});
    rt.addTemplate({"Block", [jewels, bombs, direct](SceneObject& root) {
                        auto& block = root.add<Block>();
                        block.blocks = jewels;
                        block.BounsImgs = bombs;
                        block.Direct_link = direct;
                        const float size = static_cast<float>(GameConfig::BLOCK_SIZE) * PX;
                        root.add<TouchArea>(size, size);
                    }});

    rt.addTemplate({"Timer_link", [](SceneObject& root) { root.add<IntervalTimer>(); }});
    rt.addTemplate({"Empty_link", [](SceneObject& root) { root.add<Sprite>(); }});

    const Texture* sheet = rt.texture("explosion_sheet");
    for (int i = 0; i < 5; ++i) {
        const Color tint = EXPLOSION_TINTS[i];
        rt.addTemplate({"Exp_" + std::to_string(i), [sheet, tint](SceneObject& root) {
                            auto& r = root.add<PictureRenderer>(sheet, 0.8f, 0.8f);
                            r.sortingLayer = "Effect";
                            r.material.color = tint;
                            r.material.textureScale = {0.25f, 0.25f};
                            root.add<Explosion>();
                        }});
    }
    rt.addTemplate({"BombExplosion", [sheet](SceneObject& root) {
                        auto& r = root.add<PictureRenderer>(sheet, 2.0f, 2.0f);
                        r.sortingLayer = "Effect";
                        r.material.color = BOMB_TINT;
                        r.material.textureScale = {0.25f, 0.25f};
                        root.add<Explosion>().speed = 0.035f;
                    }});
    const Texture* band = rt.texture("band");
    const Template* bandTemplate = &rt.addTemplate({"RowBomb_BG_link", [band](SceneObject& root) {
                                                        addPicture(root, band, "Effect");
                                                        root.add<Sprite>();
                                                    }});
    const Template* timer = rt.templateNamed("Timer_link");
    rt.addTemplate({"RowBomb_link", [timer, bandTemplate](SceneObject& root) {
                        auto& sweep = root.add<Effect_RowBomb>();
                        sweep.TimerLink = timer;
                        sweep.RowBomb_BG_link = bandTemplate;
                    }});
    rt.addTemplate({"PopScore_link", [](SceneObject& root) { root.add<PopScore_style>(); }});
    rt.addTemplate({"Empty", [](SceneObject&) {}});
}

// The game page with its board frame, time bar and preview strip.
void registerPage(Runtime& rt) {
    const Template* block = rt.templateNamed("Block");
    const Template* timer = rt.templateNamed("Timer_link");
    const Template* empty = rt.templateNamed("Empty_link");
    std::array<const Template*, 5> explosions{};
    for (int i = 0; i < 5; ++i)
        explosions[static_cast<std::size_t>(i)] = rt.templateNamed("Exp_" + std::to_string(i));
    const Template* bombExplosion = rt.templateNamed("BombExplosion");
    const Template* sweep = rt.templateNamed("RowBomb_link");
    const Template* pop = rt.templateNamed("PopScore_link");
    const Texture* frame = rt.texture("board_frame");
    const Texture* barBg = rt.texture("time_bar_bg");
    const Texture* bar = rt.texture("time_bar");
    const Texture* preview = rt.texture("preview_bg");

    rt.addTemplate({"MainPage", [=](SceneObject& root) {
                        Runtime& r = root.runtime();
                        auto& page = root.add<MainPage>();
                        page.Empty_link = empty;
                        page.Block_link = block;
                        page.Timer_link = timer;
                        page.Exp_link = explosions;
                        page.BombExplosion = bombExplosion;
                        page.RowBomb_link = sweep;
                        page.PopScore_link = pop;

                        // The frame stands around the field, rows 0 to 12 and the columns' full width.
                        const float size = static_cast<float>(GameConfig::BLOCK_SIZE);
                        const float fieldTop = static_cast<float>(GameConfig::BHOLD_OFF_Y) - size / 2;
                        const float fieldHeight = size * GameConfig::DIMENSION_Y;
                        page.KuangBG = &spriteAt(r, "KuangBG", &root, frame, "GroundLayer", BOARD_CENTRE_X,
                                                 fieldTop + fieldHeight / 2);
                        spriteAt(r, "NextBg", &root, preview, "GroundLayer", BOARD_CENTRE_X,
                                 static_cast<float>(GameConfig::NBHOLD_OFF_Y));

                        // The bar's object sits at the bar's left end and its picture to the right of it,
                        // so that scaling the object fills the bar from the left.
                        SceneObject& track =
                            spriteAt(r, "TimeBg", &root, barBg, "GroundLayer", BOARD_CENTRE_X, TIME_BAR_Y);
                        page.TimeBg = &track;
                        SceneObject& fill = r.create("timeBar", &track);
                        fill.setLocalPosition({-TIME_BAR_LENGTH / 2 * PX, 0, 0});
                        fill.setLocalScale({0, 1, 1});
                        SceneObject& fillPicture = r.create("timeBarFill", &fill);
                        addPicture(fillPicture, bar, "GroundLayer", 1);
                        fillPicture.setLocalPosition({TIME_BAR_LENGTH / 2 * PX, 0, 0});
                        page.timeBar = &fill;
                    }});
}

} // namespace

void GameScene::build(Runtime& rt, bool withTune) {
    if (GameConfig::Block_num == 0)
        GameConfig::init();
    rt.setSortingLayers({"Default", "Background", "GroundLayer", "Block", "Effect", "UI", "Windows"});
    registerContent(rt, withTune);
    registerTemplates(rt);
    registerPage(rt);

    SceneObject& cameraObject = rt.create("MainCamera");
    auto& camera = cameraObject.add<Camera>();
    camera.orthographicSize = 4;
    cameraObject.setPosition({0, 0, 0});
    rt.setMainCamera(&camera);

    SceneObject& soundObject = rt.create("SoundManage");
    soundObject.add<AudioOutput>();
    auto& sound = soundObject.add<SoundManage>();
    sound.HighScoreClip = rt.clip("HighScoreClip");
    sound.BubbleClip = rt.clip("BubbleClip");
    sound.AddScoreClip = rt.clip("AddScoreClip");
    sound.CrushClip = rt.clip("CrushClip");
    sound.BombClip = rt.clip("BombClip");
    sound.rowBombClip = rt.clip("rowBombClip");
    sound.BounsClip = rt.clip("BounsClip");
    sound.AddRowClip = rt.clip("AddRowClip");
    sound.ErrorClip = rt.clip("ErrorClip");
    sound.GameOverClip = rt.clip("GameOverClip");

    SceneObject& musicObject = rt.create("MusicManage");
    auto& tune = musicObject.add<AudioOutput>();
    tune.clip = rt.clip("Tune");
    tune.loop = true;
    auto& music = musicObject.add<MusicManage>();

    spriteAt(rt, "BackGround", nullptr, rt.texture("background"), "Background", 240, 400);

    SceneObject& pageObject = rt.instantiate(*rt.templateNamed("MainPage"));
    auto* page = pageObject.get<MainPage>();
    page->Sound = &sound;
    page->Music = &music;
    page->initGame();
}

void GameScene::setTune(Runtime& rt, std::vector<std::int16_t> samples) {
    // The clip keeps its place, so the music's output, which holds it, plays the new samples.
    rt.addClip({"Tune", SAMPLE_RATE, std::move(samples)});
}

} // namespace glint
