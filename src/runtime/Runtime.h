#pragma once

#include "runtime/AudioClip.h"
#include "runtime/AudioDevice.h"
#include "runtime/DateTime.h"
#include "runtime/DesignFrame.h"
#include "runtime/Log.h"
#include "runtime/Random.h"
#include "runtime/SceneObject.h"
#include "runtime/Template.h"
#include "runtime/Texture.h"
#include "runtime/Tween.h"
#include "runtime/Vec2.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace glint {

class Camera;
class Presenter;
class PictureRenderer;
class TouchArea;

// The 2D game run time: owns the scene, steps the frame loop and serves the clock, random numbers, the
// date, the screen, audio and the log. One exists at a time (handles look objects up through it).
//
// One frame, in this order:
//   0. posts       functions posted from other threads, then completions of work run with runAsync
//                  that are due
//   1. input       touches began, dragged and ended, delivered to touch areas
//   2. start       start hooks of components that have not started and are active; components that
//                  start hooks make start in this phase too, until none is left
//   3. update      components' updates (sprite callbacks and behaviours)
//   4. late        late updates by lateOrder(): timers first, then the rest; then timed waits
//   5. tweens
//   6. flush       deferred destruction; components created during the frame (but for those of the
//                  start phase) join the phase lists (those created between frames join at the start of
//                  the next one)
//   7. draw        the presenter, if any
class Runtime {
public:
    struct Options {
        std::uint64_t seed = 1;
        int screenWidth = DesignFrame::WIDTH;
        int screenHeight = DesignFrame::HEIGHT;
        std::string deviceId = "headless";
        std::function<DateTime()> clock; // local date and time; the system's when empty
        // Headless runs (the default) keep runAsync completions on the frames the clock decides: the frame
        // a job falls due waits for its work. The window sets this false, so no frame waits: a completion
        // runs on the first frame after its work has finished and its delay has passed.
        bool waitForWork = true;
        // Game time at the start, in seconds: tests start the clock late to see a game that has run for
        // days.
        double startTime = 0;
    };

    Runtime();
    explicit Runtime(Options options);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    static Runtime* current() { return current_; }

    // Scene.
    SceneObject& root() { return *root_; }
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    SceneObject& instantiate(const Template& recipe, SceneObject* parent = nullptr);
    // First object of that name in the scene, depth first; active ones only when asked.
    SceneObject* find(std::string_view name, bool activeOnly = false);
    SceneObject* resolve(std::uint32_t slot, std::uint32_t generation) const;

    // Scene content, by name: templates, pictures and sounds. Adding a name again replaces what it held, in
    // place (pointers to it stay good), with a new version number.
    const Template& addTemplate(Template recipe);
    const Template* templateNamed(std::string_view name) const;
    const Texture& addTexture(Texture texture);
    const Texture* texture(std::string_view name) const;
    const AudioClip& addClip(AudioClip clip);
    const AudioClip* clip(std::string_view name) const;

    // The frame loop.
    static constexpr float DEFAULT_STEP = 1.0f / 60.0f;
    void step(float dt = DEFAULT_STEP);
    // The frame clock: seconds since start, the same for every read within a frame. A double, so that it
    // keeps well under a millisecond's resolution however long a window stays open (a float's is a
    // frame's after a day and a half).
    double time() const { return clock_; }
    float deltaTime() const { return dt_; }
    std::uint64_t frame() const { return frame_; }
    // Seconds of game time from now until a frame has something to do: 0 when the next one does (a
    // component that runs every frame, a running tween, queued input or posts), the time to the next
    // timer, wait, tween delay or due completion otherwise, and infinity when nothing is due (work still
    // running in the window wakes the loop when it finishes). A window loop sleeps this long, waking
    // early on input or a post.
    double nextDueIn() const;

    // Work from other threads. post() may be called from any thread; `fn` runs on the main thread in the
    // posts phase of the next frame, in the order posted. The wake-up function, when set, is called on the
    // posting thread after every post and whenever a runAsync work finishes, so a sleeping loop can wake.
    // It is called under the run time's lock, so it must only signal (SDL_PushEvent), never post; once
    // setWakeUp({}) has returned, the old one is not called again.
    void post(std::function<void()> fn);
    void setWakeUp(std::function<void()> wakeUp);
    // Runs `work` on a thread of its own and then `done` in the posts phase of the first frame at least
    // `gameDelay` game seconds from now that comes after the work finished (see Options::waitForWork).
    // `work` must not touch the scene: it hands its result to `done` through what both capture.
    // Completions due in the same frame run in the order the jobs were started.
    void runAsync(std::function<void()> work, std::function<void()> done, float gameDelay = 0);
    // Posts queued and runAsync completions that have not run yet.
    std::size_t pendingPosts() const;

    // Input, in screen pixels; queued and delivered in the next frame's input phase. A move without a press
    // is the pointer passing over the screen (a mouse's hover); pointerLeave() takes it off the screen
    // until it moves again.
    void pointerDown(float x, float y);
    void pointerMove(float x, float y);
    void pointerUp(float x, float y);
    void pointerLeave();
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerInside() const { return pointerInside_; }
    Vec2 pointerPosition() const { return pointer_; }
    // Keys by name ("escape" is the phone's back key), queued like touches: keyDown() now, and
    // keyPressed() reads true for every read during the next frame. A key pressed with Ctrl, Alt or Shift
    // held is named with them in front, in that order: "ctrl+q", "shift+tab", "ctrl+alt+shift+x".
    void keyDown(std::string name) { keyQueue_.push_back(std::move(name)); }
    bool keyPressed(std::string_view name) const;
    // Gamepad buttons by name ("a", "b", "start", "up", "down", "left", "right"), queued like keys:
    // padPressed() reads true during the next frame after padDown(), padHeld() from then until the frame
    // that delivers padUp().
    void padDown(std::string name);
    void padUp(std::string name);
    bool padPressed(std::string_view name) const;
    bool padHeld(std::string_view name) const;
    // Typed text (UTF-8), queued like keys: typeText() now, and typedText() holds it for every read during
    // the next frame. The game asks for typing with setTextInput(true) while a text field takes it, so that
    // a window back end turns key presses into text only then.
    void typeText(std::string_view text) { textQueue_ += text; }
    const std::string& typedText() const { return textThisFrame_; }
    void setTextInput(bool on) { textInput_ = on; }
    bool textInput() const { return textInput_; }
    // The touch area that a press at this screen point would reach.
    TouchArea* hitTest(float screenX, float screenY);

    // The application's pause step (to the background: true) and quit step, sent to every component.
    void applicationPause(bool paused);
    void applicationQuit();

    // Timed waits tied to an object: the callback runs once, `seconds` of the object's active time after
    // now (a wait pauses while its object is inactive), unless the object is destroyed first or the wait
    // is cancelled. 0 is never a wait id.
    using WaitId = std::uint64_t;
    WaitId wait(const SceneObject& owner, float seconds, std::function<void()> callback);
    void cancelWait(WaitId id);
    std::size_t pendingWaits() const { return waits_.size(); }

    TweenRunner& tweens() { return tweens_; }
    // Two streams from the one seed: random() for the rules of the game (the board's rows), visualRandom()
    // for everything that only looks different (effects, shakes) and the demo player, so that changing a
    // look never changes the game a seed brings.
    Random& random() { return random_; }
    Random& visualRandom() { return visualRandom_; }
    Log& log() { return log_; }
    DateTime now() const;
    void setClock(std::function<DateTime()> clock) { options_.clock = std::move(clock); }
    int screenWidth() const { return options_.screenWidth; }
    int screenHeight() const { return options_.screenHeight; }
    void setScreenSize(int width, int height);
    const std::string& deviceId() const { return options_.deviceId; }

    Camera* mainCamera() const;
    void setMainCamera(Camera* camera);
    AudioDevice& audio() { return *audio_; }
    void setAudioDevice(std::unique_ptr<AudioDevice> device);
    void setPresenter(Presenter* presenter) { presenter_ = presenter; }

    // Drawing order: sorting layers by name, front-most last.
    void setSortingLayers(std::vector<std::string> names) {
        sortingLayers_ = std::move(names);
        ++layersVersion_;
    }
    int sortingLayerIndex(std::string_view name) const;
    // Every renderer that draws this frame, back to front.
    std::vector<PictureRenderer*> drawList();

private:
    friend class SceneObject;
    std::uint32_t allocateSlot(SceneObject& object);
    void releaseSlot(const SceneObject& object);
    void enlist(Component& component, unsigned phases);
    // Renderers and touch areas join their lists as they are attached and leave them at the flush that
    // frees them, so neither the drawing nor a touch walks the scene or asks every component its type.
    void track(Component& component);
    void markDestroyed(SceneObject& object);

    void deliverInput();
    void runStarts();
    void runUpdates();
    void runLateUpdates();
    void runWaits();
    void runPosts();
    void flush();
    void admit();
    void forEachComponent(const std::function<void(Component&)>& fn);

    struct DrawKey {
        int layer;
        int order;
        float depth;
        std::uint64_t serial;
        bool operator<(const DrawKey& o) const;
    };
    DrawKey touchKeyOf(const TouchArea& area) const;

    // A renderer in the order of the last draw list, with its layer's index kept while its layer's name
    // and the layer names stay the same. `seq` (order of attachment) tells apart two renderers of one
    // object that share their keys, in component order, as a walk of the scene would.
    struct Drawn {
        PictureRenderer* renderer;
        std::uint64_t seq;
        DrawKey key;
        std::string layerName;
        std::uint64_t layersVersion;
        bool operator<(const Drawn& o) const;
    };

    static Runtime* current_;
    Options options_;
    Log log_;
    Random random_;
    Random visualRandom_;
    std::unique_ptr<SceneObject> root_;

    // Objects by slot; a handle holds the slot and the object's generation, which is unique in the
    // process (counted across run times), so a handle never finds a later object in its slot.
    std::vector<SceneObject*> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::uint64_t nextSerial_ = 1;

    std::vector<Component*> starting_;
    std::vector<Component*> updating_;
    std::vector<Component*> late_;
    std::vector<std::pair<Component*, unsigned>> joining_;
    std::vector<SceneObject*> doomed_;
    std::vector<Drawn> drawn_;
    std::vector<TouchArea*> areas_;
    std::uint64_t nextDrawnSeq_ = 0;

    struct Wait {
        WaitId id;
        ObjectRef owner;
        double due;
        std::function<void()> callback;
    };
    std::vector<Wait> waits_;
    WaitId nextWait_ = 1;

    // What other threads touch, under its mutex. Shared with the work threads, so that one finishing after
    // the run time has gone still finds it.
    struct Inbox {
        mutable std::mutex mutex;
        std::condition_variable finished;
        std::vector<std::function<void()>> posts;
        std::vector<std::uint64_t> finishedJobs;
        std::function<void()> wakeUp;
        void wake();
    };
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    struct Job {
        std::uint64_t id;
        double due;
        bool finished;
        std::function<void()> done;
    };
    std::vector<Job> jobs_;
    std::uint64_t nextJob_ = 1;
    std::uint64_t nextVersion_ = 1;

    TweenRunner tweens_;
    std::unordered_map<std::string, Template> templates_;
    std::unordered_map<std::string, Texture> textures_;
    std::unordered_map<std::string, AudioClip> clips_;
    std::vector<std::string> sortingLayers_{"Default"};
    std::uint64_t layersVersion_ = 1;

    enum class PointerEvent { Down, Move, Up, Leave };
    struct QueuedPointer {
        PointerEvent kind;
        float x;
        float y;
    };
    std::vector<QueuedPointer> pointerQueue_;
    std::vector<std::string> keyQueue_;
    std::vector<std::string> keysThisFrame_;
    std::vector<std::pair<std::string, bool>> padQueue_; // name, down
    std::vector<std::string> padThisFrame_;
    std::vector<std::string> padHeld_;
    std::string textQueue_;
    std::string textThisFrame_;
    bool textInput_ = false;
    Vec2 pointer_;
    bool pointerHeld_ = false;
    bool pointerInside_ = false;
    ObjectRef pressed_;

    ObjectRef camera_;
    std::unique_ptr<AudioDevice> audio_;
    Presenter* presenter_ = nullptr;

    double clock_ = 0;
    float dt_ = 0;
    std::uint64_t frame_ = 0;
};

} // namespace glint
