#include "app/FocusRing.h"

#include "app/GameControl.h"
#include "board/KeyboardPlay.h"
#include "data/GameData.h"
#include "display/MusicManage.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Runtime.h"
#include "runtime/TouchArea.h"
#include "windows/WindowsBase.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace glint {

namespace {

// Buttons whose centres are less than this apart in height (world units) stand in one row.
constexpr float ROW = 0.1f;
// A direction prefers buttons in line with the focus: going sideways costs this much more than going on.
constexpr float ACROSS_COST = 2;

// The drawing layer of the first picture at or under `o`, depth first: where the object stands.
int drawLayer(const Runtime& rt, const SceneObject& o) {
    if (const auto* picture = o.get<PictureRenderer>())
        return rt.sortingLayerIndex(picture->sortingLayer);
    for (const auto& child : o.children())
        if (!child->destroyed() && child->activeSelf())
            if (const int layer = drawLayer(rt, *child); layer >= 0)
                return layer;
    return -1;
}

bool live(const SceneObject& o) {
    return !o.destroyed() && o.activeInHierarchy();
}

// f(o) for `from` and everything under it that is live, not going under what f refuses (returns false).
template <class F> void walk(SceneObject& from, F&& f) {
    if (!live(from) || !f(from))
        return;
    for (std::size_t i = 0; i < from.children().size(); ++i)
        walk(*from.children()[i], f);
}

bool readingOrder(const GameButton* a, const GameButton* b) {
    const Vec3 p = a->object().position();
    const Vec3 q = b->object().position();
    if (std::abs(p.y - q.y) >= ROW)
        return p.y > q.y;
    return p.x < q.x;
}

} // namespace

SceneObject* FocusRing::frontLayer() const {
    GameControl* control = Control.get();
    if (!control || control->sliding())
        return nullptr;
    SceneObject* page = control->CurGameView.get();
    if (!page || !live(*page))
        return nullptr;
    // The window drawn front-most, the one opened last among equals. Windows stand under their page, under
    // the scene's root or under another window; looking no deeper keeps a frame with a board cheap.
    Runtime& rt = runtime();
    SceneObject* front = nullptr;
    int frontLayer = -1;
    const auto among = [&](const SceneObject& parent, const auto& self) -> void {
        for (const auto& child : parent.children()) {
            SceneObject& o = *child;
            if (!live(o) || !o.get<WindowsBase>())
                continue;
            const int layer = drawLayer(rt, o);
            if (!front || layer > frontLayer || (layer == frontLayer && o.serial() > front->serial())) {
                front = &o;
                frontLayer = layer;
            }
            self(o, self);
        }
    };
    among(rt.root(), among);
    among(*page, among);
    return front ? front : page;
}

std::vector<GameButton*> FocusRing::buttons(SceneObject& layer) const {
    std::vector<GameButton*> own;
    walk(layer, [&](SceneObject& o) {
        if (&o != &layer && o.get<WindowsBase>())
            return false; // a window of its own
        if (auto* button = o.get<GameButton>(); button && button->pressable())
            own.push_back(button);
        return true;
    });
    std::sort(own.begin(), own.end(), readingOrder);

    // Then the buttons of no page or window that stand in front of the layer.
    Runtime& rt = runtime();
    const int layerAt = layer.get<WindowsBase>() ? drawLayer(rt, layer) : -1;
    const SceneObject* pages = Control ? &Control->object() : nullptr;
    std::vector<GameButton*> free;
    walk(rt.root(), [&](SceneObject& o) {
        if (&o == pages || o.get<WindowsBase>())
            return false;
        if (auto* button = o.get<GameButton>(); button && button->pressable() && drawLayer(rt, o) > layerAt)
            free.push_back(button);
        return true;
    });
    std::sort(free.begin(), free.end(), readingOrder);
    own.insert(own.end(), free.begin(), free.end());
    return own;
}

KeyboardPlay* FocusRing::board(SceneObject* layer) const {
    KeyboardPlay* keys = layer ? layer->get<KeyboardPlay>() : nullptr;
    return keys && keys->playing() ? keys : nullptr;
}

bool FocusRing::shown(SceneObject* layer) const {
    return keyboard_ && layer && (boardButtons_ || !board(layer));
}

GameButton* FocusRing::focused() const {
    SceneObject* layer = frontLayer();
    if (!shown(layer))
        return nullptr;
    const std::vector<GameButton*> list = buttons(*layer);
    if (GameButton* button = remembered(*layer, list))
        return button;
    return list.empty() ? nullptr : list.front();
}

GameButton* FocusRing::remembered(const SceneObject& layer, const std::vector<GameButton*>& list) const {
    for (const auto& [owner, button] : remembered_)
        if (owner.get() == &layer)
            for (GameButton* b : list)
                if (&b->object() == button.get())
                    return b;
    return nullptr;
}

GameButton* FocusRing::current(SceneObject& layer, const std::vector<GameButton*>& list) {
    if (GameButton* button = remembered(layer, list))
        return button;
    if (list.empty())
        return nullptr;
    remember(layer, *list.front());
    return list.front();
}

GameButton* FocusRing::focusOf(SceneObject& layer) {
    // The remembered button while it can be pressed, without going through the layer's buttons.
    for (const auto& [owner, button] : remembered_)
        if (owner.get() == &layer) {
            if (GameButton* b = button ? button->get<GameButton>() : nullptr; b && b->pressable())
                return b;
            break;
        }
    return current(layer, buttons(layer));
}

void FocusRing::remember(SceneObject& layer, GameButton& button) {
    std::erase_if(remembered_,
                  [&](const auto& entry) { return !entry.first || entry.first.get() == &layer; });
    remembered_.emplace_back(&layer, &button.object());
}

void FocusRing::move(SceneObject& layer, Step step) {
    const std::vector<GameButton*> list = buttons(layer);
    GameButton* from = current(layer, list);
    if (!from)
        return;
    const auto at = static_cast<std::ptrdiff_t>(std::find(list.begin(), list.end(), from) - list.begin());
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    GameButton* to = nullptr;
    if (step == Step::Next || step == Step::Previous) {
        to = list[static_cast<std::size_t>((at + (step == Step::Next ? 1 : n - 1)) % n)];
    } else {
        // The nearest button that way, in line with the focus before those aside; none: the focus stays.
        const Vec3 origin = from->object().position();
        const float dx = step == Step::Left ? -1.0f : step == Step::Right ? 1.0f : 0.0f;
        const float dy = step == Step::Up ? 1.0f : step == Step::Down ? -1.0f : 0.0f;
        float best = std::numeric_limits<float>::infinity();
        for (GameButton* b : list) {
            const Vec3 p = b->object().position();
            const float along = (p.x - origin.x) * dx + (p.y - origin.y) * dy;
            const float across = std::abs((p.x - origin.x) * dy - (p.y - origin.y) * dx);
            if (b == from || along <= 0.01f)
                continue;
            if (const float cost = along + ACROSS_COST * across; cost < best) {
                best = cost;
                to = b;
            }
        }
    }
    if (to)
        remember(layer, *to);
}

void FocusRing::toggleMusic() {
    GameData::music = !GameData::music;
    GameData::SaveSoundChoices();
    if (GameControl* control = Control.get())
        control->ApplySoundChoices();
}

void FocusRing::ring(GameButton* button, GameButton::Highlight highlight) {
    GameButton* before = nullptr;
    if (SceneObject* o = ringed_.get())
        before = o->get<GameButton>();
    if (before && (before != button || highlight == GameButton::Highlight::None))
        before->setHighlight(GameButton::Highlight::None);
    ringed_ = button && highlight != GameButton::Highlight::None ? ObjectRef(&button->object()) : ObjectRef();
    if (button)
        button->setHighlight(highlight);
}

void FocusRing::update() {
    Runtime& rt = runtime();

    // ---- what the pointer, the keys and the pad ask for -------------------------------------------------
    const Vec2 pointer = rt.pointerPosition();
    const bool pointerUsed =
        rt.pointerHeld() || !(pointer == lastPointer_) || rt.pointerInside() != lastInside_;
    if (pointerUsed)
        keyboard_ = false; // the pointer's use hides the focus
    lastPointer_ = pointer;
    lastInside_ = rt.pointerInside();
    // While a text field takes the typing (the leaderboard's name), the keys are its own: an M is a letter
    // and Enter ends the name, neither the music nor a press of the focused button.
    if (rt.textInput())
        return;

    if (rt.keyPressed("m"))
        toggleMusic();

    const auto pressed = [&rt](std::initializer_list<const char*> keys) {
        return std::any_of(keys.begin(), keys.end(), [&rt](const char* k) { return rt.keyPressed(k); });
    };
    const struct Arrow {
        const char* key;
        Step step;
        int columns;
        int rows;
    } ARROWS[] = {{"left", Step::Left, -1, 0},
                  {"right", Step::Right, 1, 0},
                  {"up", Step::Up, 0, -1},
                  {"down", Step::Down, 0, 1}};
    std::vector<const Arrow*> arrows;
    for (const Arrow& arrow : ARROWS)
        // Every direction asks the pad each frame, so that a held one keeps its rhythm.
        if (pad_.step(rt, arrow.key) || rt.keyPressed(arrow.key))
            arrows.push_back(&arrow);
    const bool tab = rt.keyPressed("tab");
    const bool backTab = rt.keyPressed("shift+tab");
    const bool press = pressed({"return", "keypad_enter", "space"}) || rt.padPressed("a");
    const struct {
        bool pressed;
        const char* hook;
    } hooks[] = {{rt.keyPressed("escape") || rt.padPressed("b"), BACK_KEY},
                 {rt.keyPressed("p") || rt.padPressed("start"), PAUSE_KEY},
                 {rt.keyPressed("n"), NEW_GAME_KEY}};
    const bool hooked =
        std::any_of(std::begin(hooks), std::end(hooks), [](const auto& h) { return h.pressed; });
    const bool keys = !arrows.empty() || tab || backTab || press || hooked;
    // Nothing new, and no focus to keep up with the layers: the pointer's ring stands where it is.
    if (!keys && !pointerUsed && !keyboard_)
        return;

    SceneObject* layer = frontLayer();
    if (ObjectRef(layer) != lastLayer_) {
        // A new page, or the board back from under a window: its cursor again, not its buttons.
        boardButtons_ = false;
        lastLayer_ = layer;
    }
    // The first key after the pointer only shows the focus.
    const bool wasShown = shown(layer);
    if (keys)
        keyboard_ = true;

    // ---- the focus and the board ------------------------------------------------------------------------
    if (layer) {
        KeyboardPlay* cursor = board(layer);
        for (const Arrow* arrow : arrows) {
            if (cursor) {
                boardButtons_ = false;
                cursor->move(arrow->columns, arrow->rows);
            } else if (wasShown) {
                move(*layer, arrow->step);
            }
        }
        if (tab || backTab) {
            if (cursor) {
                cursor->hide();
                boardButtons_ = true;
            }
            if (wasShown)
                move(*layer, tab ? Step::Next : Step::Previous);
        }
        if (press) {
            if (cursor && !boardButtons_)
                cursor->tap();
            else if (GameButton* button = wasShown ? focusOf(*layer) : nullptr)
                button->press();
        }
        // ---- the layer's own keys -----------------------------------------------------------------------
        for (const auto& hook : hooks)
            if (hook.pressed)
                layer->call(hook.hook);
    }

    // ---- the ring ---------------------------------------------------------------------------------------
    layer = frontLayer();
    if (shown(layer)) {
        ring(focusOf(*layer), GameButton::Highlight::Focus);
        return;
    }
    GameButton* hovered = nullptr;
    if (!keyboard_ && rt.pointerInside())
        if (TouchArea* area = rt.hitTest(pointer.x, pointer.y))
            if (auto* button = area->object().get<GameButton>(); button && button->pressable())
                hovered = button;
    ring(hovered, GameButton::Highlight::Hover);
}

} // namespace glint
