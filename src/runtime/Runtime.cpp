#include "runtime/Runtime.h"

#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Presenter.h"
#include "runtime/SilentAudio.h"
#include "runtime/TouchArea.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <ctime>
#include <exception>
#include <limits>
#include <thread>

namespace glint {

Runtime* Runtime::current_ = nullptr;

namespace {

// The visual stream's seed is the game's seed told apart by a constant, so one seed still gives one run.
constexpr std::uint64_t VISUAL_STREAM = 0x56495355414C5321ull;

// Generations count across every run time of the process: 0 is never one.
std::atomic<std::uint32_t> generations{0};

std::uint32_t nextGeneration() {
    std::uint32_t g = ++generations;
    while (g == 0)
        g = ++generations;
    return g;
}

enum class Walk { Into, Skip, Stop };

// The scene's one depth-first walk: each object before its children, children in order. `visit` says
// whether to go into the object's children, skip them, or stop. Returns false when stopped.
template <class Node, class Visit> bool walk(Node& from, Visit&& visit) {
    switch (visit(from)) {
    case Walk::Stop:
        return false;
    case Walk::Skip:
        return true;
    case Walk::Into:
        break;
    }
    for (const auto& child : from.children())
        if (!walk(*child, visit))
            return false;
    return true;
}

} // namespace

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(Options options)
    : options_(std::move(options)), random_(options_.seed), visualRandom_(options_.seed ^ VISUAL_STREAM),
      clock_(options_.startTime) {
    assert(!current_ && "one run time at a time");
    current_ = this;
    slots_.push_back(nullptr); // slot 0 is never used, so a zero handle is always empty
    root_ = std::make_unique<SceneObject>(*this, "Scene");
    audio_ = std::make_unique<SilentAudio>();
}

Runtime::~Runtime() {
    setWakeUp({}); // work that finishes later wakes nobody
    root_.reset();
    if (current_ == this)
        current_ = nullptr;
}

// ---- objects and handles -------------------------------------------------------------------------------

std::uint32_t Runtime::allocateSlot(SceneObject& object) {
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(nullptr);
    }
    slots_[slot] = &object;
    object.generation_ = nextGeneration();
    object.serial_ = nextSerial_++;
    return slot;
}

void Runtime::releaseSlot(const SceneObject& object) {
    if (slots_[object.slot()] == &object) {
        slots_[object.slot()] = nullptr;
        freeSlots_.push_back(object.slot());
    }
}

SceneObject* Runtime::resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots_.size())
        return nullptr;
    SceneObject* o = slots_[slot];
    if (!o || o->generation_ != generation || o->destroyed_)
        return nullptr;
    return o;
}

SceneObject& Runtime::create(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    SceneObject* owner = parent ? parent : root_.get();
    ref.parent_ = owner;
    ref.activeInHierarchy_ = owner->activeInHierarchy_;
    owner->children_.push_back(std::move(object));
    if (owner->destroyed_)
        markDestroyed(ref); // goes with its parent
    return ref;
}

SceneObject& Runtime::instantiate(const Template& recipe, SceneObject* parent) {
    SceneObject& object = create(recipe.name, parent);
    if (recipe.build)
        recipe.build(object);
    return object;
}

SceneObject* Runtime::find(std::string_view name, bool activeOnly) {
    SceneObject* found = nullptr;
    walk(*root_, [&](SceneObject& o) {
        if (o.destroyed_ || (activeOnly && !o.active_))
            return Walk::Skip;
        if (&o != root_.get() && o.name_ == name) {
            found = &o;
            return Walk::Stop;
        }
        return Walk::Into;
    });
    return found;
}

void Runtime::markDestroyed(SceneObject& object) {
    walk(object, [this](SceneObject& o) {
        if (o.destroyed_)
            return Walk::Skip;
        o.destroyed_ = true;
        doomed_.push_back(&o);
        return Walk::Into;
    });
}

void Runtime::enlist(Component& component, unsigned phases) {
    joining_.push_back({&component, phases});
}

// ---- scene content -------------------------------------------------------------------------------------

namespace {
// Scene content is kept by name; adding a name again replaces what it held.
template <typename T> const T& keep(std::unordered_map<std::string, T>& byName, T item) {
    std::string key = item.name;
    return byName.insert_or_assign(std::move(key), std::move(item)).first->second;
}

template <typename T>
const T* lookUp(const std::unordered_map<std::string, T>& byName, std::string_view name) {
    auto it = byName.find(std::string(name));
    return it == byName.end() ? nullptr : &it->second;
}
} // namespace

const Template& Runtime::addTemplate(Template recipe) {
    return keep(templates_, std::move(recipe));
}

const Template* Runtime::templateNamed(std::string_view name) const {
    return lookUp(templates_, name);
}

const Texture& Runtime::addTexture(Texture texture) {
    texture.version = nextVersion_++;
    return keep(textures_, std::move(texture));
}

const Texture* Runtime::texture(std::string_view name) const {
    return lookUp(textures_, name);
}

const AudioClip& Runtime::addClip(AudioClip clip) {
    clip.version = nextVersion_++;
    return keep(clips_, std::move(clip));
}

const AudioClip* Runtime::clip(std::string_view name) const {
    return lookUp(clips_, name);
}

// ---- services ------------------------------------------------------------------------------------------

DateTime Runtime::now() const {
    if (options_.clock)
        return options_.clock();
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void Runtime::setScreenSize(int width, int height) {
    options_.screenWidth = width;
    options_.screenHeight = height;
}

Camera* Runtime::mainCamera() const {
    SceneObject* o = camera_.get();
    return o ? o->get<Camera>() : nullptr;
}

void Runtime::setMainCamera(Camera* camera) {
    camera_ = camera ? ObjectRef(&camera->object()) : ObjectRef();
}

void Runtime::setAudioDevice(std::unique_ptr<AudioDevice> device) {
    audio_ = device ? std::move(device) : std::make_unique<SilentAudio>();
}

int Runtime::sortingLayerIndex(std::string_view name) const {
    for (std::size_t i = 0; i < sortingLayers_.size(); ++i)
        if (sortingLayers_[i] == name)
            return static_cast<int>(i);
    return 0;
}

// ---- drawing order and touches -------------------------------------------------------------------------

bool Runtime::DrawKey::operator<(const DrawKey& o) const {
    if (layer != o.layer)
        return layer < o.layer;
    if (order != o.order)
        return order < o.order;
    if (depth != o.depth)
        return depth > o.depth; // farther first
    return serial < o.serial;
}

Runtime::DrawKey Runtime::touchKeyOf(const TouchArea& area) const {
    const SceneObject& object = area.object();
    if (!area.sortingLayer.empty())
        return {sortingLayerIndex(area.sortingLayer), area.order, object.position().z, object.serial()};
    // Otherwise the area takes the drawing place of the first picture on its object or below it.
    DrawKey key{-1, 0, object.position().z, object.serial()};
    walk(object, [&](const SceneObject& o) {
        const auto* r = o.get<PictureRenderer>();
        if (!r)
            return Walk::Into;
        key = {sortingLayerIndex(r->sortingLayer), r->order, o.position().z, o.serial()};
        return Walk::Stop;
    });
    return key;
}

bool Runtime::Drawn::operator<(const Drawn& o) const {
    if (key < o.key)
        return true;
    if (o.key < key)
        return false;
    return seq < o.seq;
}

void Runtime::track(Component& component) {
    if (auto* r = dynamic_cast<PictureRenderer*>(&component))
        drawn_.push_back({r, nextDrawnSeq_++, {}, {}, 0});
    else if (auto* area = dynamic_cast<TouchArea*>(&component))
        areas_.push_back(area);
}

std::vector<PictureRenderer*> Runtime::drawList() {
    // The keys are worked out afresh every frame, but the order is only sorted again when one of them
    // moved out of it: most frames only move pictures within their place.
    bool sorted = true;
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        Drawn& d = drawn_[i];
        const PictureRenderer& r = *d.renderer;
        if (d.layersVersion != layersVersion_ || d.layerName != r.sortingLayer) {
            d.layerName = r.sortingLayer;
            d.layersVersion = layersVersion_;
            d.key.layer = sortingLayerIndex(r.sortingLayer);
        }
        const SceneObject& o = r.object();
        d.key.order = r.order;
        d.key.depth = o.position().z;
        d.key.serial = o.serial();
        if (sorted && i > 0 && d < drawn_[i - 1])
            sorted = false;
    }
    if (!sorted)
        std::sort(drawn_.begin(), drawn_.end());
    std::vector<PictureRenderer*> list;
    list.reserve(drawn_.size());
    for (const Drawn& d : drawn_) {
        const PictureRenderer* r = d.renderer;
        const SceneObject& o = r->object();
        if (r->enabled && r->material.mainTexture && !o.destroyed_ && o.activeInHierarchy_)
            list.push_back(d.renderer);
    }
    return list;
}

TouchArea* Runtime::hitTest(float screenX, float screenY) {
    Camera* camera = mainCamera();
    if (!camera)
        return nullptr;
    const Vec3 world = camera->screenToWorld({screenX, screenY, 0});
    TouchArea* best = nullptr;
    DrawKey bestKey{};
    // In order of attachment, so two areas of one object with the same place go to the first, as in a
    // walk of the scene; areas of different objects never tie (their serials differ).
    for (TouchArea* area : areas_) {
        const SceneObject& o = area->object();
        if (!area->enabled || o.destroyed_ || !o.activeInHierarchy_ || !area->contains(world.x, world.y))
            continue;
        const DrawKey key = touchKeyOf(*area);
        if (!best || bestKey < key) {
            best = area;
            bestKey = key;
        }
    }
    return best;
}

void Runtime::pointerDown(float x, float y) {
    pointerQueue_.push_back({PointerEvent::Down, x, y});
}
void Runtime::pointerMove(float x, float y) {
    pointerQueue_.push_back({PointerEvent::Move, x, y});
}
void Runtime::pointerUp(float x, float y) {
    pointerQueue_.push_back({PointerEvent::Up, x, y});
}
void Runtime::pointerLeave() {
    pointerQueue_.push_back({PointerEvent::Leave, pointer_.x, pointer_.y});
}

bool Runtime::keyPressed(std::string_view name) const {
    return std::find(keysThisFrame_.begin(), keysThisFrame_.end(), name) != keysThisFrame_.end();
}

void Runtime::padDown(std::string name) {
    padQueue_.emplace_back(std::move(name), true);
}
void Runtime::padUp(std::string name) {
    padQueue_.emplace_back(std::move(name), false);
}
bool Runtime::padPressed(std::string_view name) const {
    return std::find(padThisFrame_.begin(), padThisFrame_.end(), name) != padThisFrame_.end();
}
bool Runtime::padHeld(std::string_view name) const {
    return std::find(padHeld_.begin(), padHeld_.end(), name) != padHeld_.end();
}

void Runtime::deliverInput() {
    keysThisFrame_.swap(keyQueue_);
    keyQueue_.clear();
    padThisFrame_.clear();
    for (auto& [name, down] : padQueue_) {
        // A press and its release in one frame still count as a press.
        if (down && !padHeld(name))
            padThisFrame_.push_back(name);
        std::erase(padHeld_, name);
        if (down)
            padHeld_.push_back(std::move(name));
    }
    padQueue_.clear();
    textThisFrame_.swap(textQueue_);
    textQueue_.clear();
    auto send = [](SceneObject* o, void (Component::*hook)()) {
        if (!o)
            return;
        for (std::size_t i = 0; i < o->components_.size(); ++i)
            (o->components_[i].get()->*hook)();
    };
    bool heldBefore = pointerHeld_ && pressed_.get();
    const auto queue = std::move(pointerQueue_);
    pointerQueue_.clear();
    for (const QueuedPointer& p : queue) {
        pointer_ = {p.x, p.y};
        pointerInside_ = p.kind != PointerEvent::Leave;
        switch (p.kind) {
        case PointerEvent::Down:
            if (pointerHeld_)
                break; // one finger: a second press while held is the same touch
            pointerHeld_ = true;
            if (TouchArea* area = hitTest(p.x, p.y)) {
                pressed_ = ObjectRef(&area->object());
                send(pressed_.get(), &Component::onTouchBegan);
            }
            heldBefore = false;
            break;
        case PointerEvent::Move:
        case PointerEvent::Leave:
            break;
        case PointerEvent::Up:
            if (!pointerHeld_)
                break;
            pointerHeld_ = false;
            send(pressed_.get(), &Component::onTouchEnded);
            pressed_.reset();
            break;
        }
    }
    if (heldBefore && pointerHeld_)
        send(pressed_.get(), &Component::onTouchDragged);
}

// ---- the frame -----------------------------------------------------------------------------------------

void Runtime::step(float dt) {
    clock_ += dt;
    dt_ = dt;
    ++frame_;

    runPosts();
    admit(); // components made between frames, posts included, take part in this one
    deliverInput();
    runStarts();
    runUpdates();
    runLateUpdates();
    runWaits();
    tweens_.step(*this, dt);
    audio_->update(clock_);
    flush();
    if (presenter_)
        presenter_->present(*this);
}

void Runtime::runStarts() {
    // Components that start hooks make join at once and start in this phase too, round after round, so
    // that the frame is drawn as their starts leave it (a page that a controller makes in its start
    // settles its look in its own). A chain that never ends goes on next frame.
    constexpr int MOST_ROUNDS = 64;                           // as the warning says
    std::vector<Component*> inactive;                         // they start on a later frame, once active
    std::vector<std::pair<Component*, unsigned>> madeEarlier; // by touches: they join at the flush
    madeEarlier.swap(joining_);
    for (int round = 0; !starting_.empty(); ++round) {
        if (round == MOST_ROUNDS) {
            log_.warning("start: start hooks kept making components for 64 rounds in one frame (one that "
                         "makes another of its kind?); the rest start on the next frame");
            break;
        }
        std::vector<Component*> pending;
        pending.swap(starting_);
        for (Component* c : pending) {
            if (c->object_->destroyed_)
                continue;
            if (!c->object_->activeInHierarchy()) {
                inactive.push_back(c);
                continue;
            }
            c->started_ = true;
            c->start();
        }
        admit();
    }
    starting_.insert(starting_.begin(), inactive.begin(), inactive.end());
    joining_.insert(joining_.begin(), madeEarlier.begin(), madeEarlier.end());
}

void Runtime::runUpdates() {
    for (std::size_t i = 0, n = updating_.size(); i < n; ++i) {
        Component* c = updating_[i];
        if (c->started_ && !c->object_->destroyed_ && c->object_->activeInHierarchy())
            c->update();
    }
}

void Runtime::runLateUpdates() {
    for (std::size_t i = 0, n = late_.size(); i < n; ++i) {
        Component* c = late_[i];
        if (c->started_ && !c->object_->destroyed_ && c->object_->activeInHierarchy())
            c->lateUpdate();
    }
}

Runtime::WaitId Runtime::wait(const SceneObject& owner, float seconds, std::function<void()> callback) {
    const WaitId id = nextWait_++;
    waits_.push_back({id, ObjectRef(&owner), clock_ + seconds, std::move(callback)});
    return id;
}

void Runtime::cancelWait(WaitId id) {
    std::erase_if(waits_, [id](const Wait& w) { return w.id == id; });
}

void Runtime::runWaits() {
    std::erase_if(waits_, [](const Wait& w) { return w.owner.empty(); });
    std::vector<WaitId> due;
    for (Wait& w : waits_) {
        if (!w.owner->activeInHierarchy())
            w.due += dt_; // paused with its object
        else if (clock_ >= w.due)
            due.push_back(w.id);
    }
    // A callback may cancel, add or pause other waits, or destroy their objects: each due wait is looked up
    // again just before it runs.
    for (WaitId id : due) {
        auto it = std::find_if(waits_.begin(), waits_.end(), [id](const Wait& w) { return w.id == id; });
        if (it == waits_.end())
            continue;
        SceneObject* owner = it->owner.get();
        if (owner && !owner->activeInHierarchy())
            continue;
        const std::function<void()> callback = std::move(it->callback);
        waits_.erase(it);
        if (owner)
            callback();
    }
}

// ---- work from other threads ---------------------------------------------------------------------------

void Runtime::Inbox::wake() {
    // Under the lock, so that once setWakeUp({}) returns no thread is still calling the old function.
    std::lock_guard lock(mutex);
    if (wakeUp)
        wakeUp();
}

void Runtime::post(std::function<void()> fn) {
    {
        std::lock_guard lock(inbox_->mutex);
        inbox_->posts.push_back(std::move(fn));
    }
    inbox_->wake();
}

void Runtime::setWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(inbox_->mutex);
    inbox_->wakeUp = std::move(wakeUp);
}

void Runtime::runAsync(std::function<void()> work, std::function<void()> done, float gameDelay) {
    const std::uint64_t id = nextJob_++;
    jobs_.push_back({id, clock_ + gameDelay, false, std::move(done)});
    std::thread([this, inbox = inbox_, id, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            // Posted, so it only runs while the run time is still there.
            const std::string what = e.what();
            std::lock_guard lock(inbox->mutex);
            inbox->posts.push_back([this, what] { log_.error("runAsync: the work failed: " + what); });
        }
        {
            std::lock_guard lock(inbox->mutex);
            inbox->finishedJobs.push_back(id);
        }
        inbox->finished.notify_all();
        inbox->wake();
    }).detach();
}

std::size_t Runtime::pendingPosts() const {
    std::lock_guard lock(inbox_->mutex);
    return inbox_->posts.size() + jobs_.size();
}

void Runtime::runPosts() {
    std::vector<std::function<void()>> posts;
    {
        std::lock_guard lock(inbox_->mutex);
        posts.swap(inbox_->posts);
        for (Job& job : jobs_)
            if (std::erase(inbox_->finishedJobs, job.id))
                job.finished = true;
    }
    // Taken out before the posts run: a job is never done in the frame it was started.
    std::vector<Job> due;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (clock_ >= it->due && (it->finished || options_.waitForWork)) {
            due.push_back(std::move(*it));
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& fn : posts)
        fn();
    for (Job& job : due) {
        if (!job.finished) {
            std::unique_lock lock(inbox_->mutex);
            inbox_->finished.wait(lock, [&] { return std::erase(inbox_->finishedJobs, job.id) > 0; });
        }
        job.done();
    }
}

double Runtime::nextDueIn() const {
    if (!pointerQueue_.empty() || !keyQueue_.empty() || !padQueue_.empty() || !textQueue_.empty() ||
        (pointerHeld_ && !pressed_.empty()) || !joining_.empty())
        return 0;
    auto running = [](const Component* c) {
        return !c->object_->destroyed_ && c->object_->activeInHierarchy();
    };
    if (std::any_of(starting_.begin(), starting_.end(), running))
        return 0;
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto* list : {&updating_, &late_})
        for (const Component* c : *list) {
            if (!c->started_ || !running(c))
                continue;
            if (!c->dueKnown_)
                return 0;
            soonest = std::min(soonest, c->nextDueIn());
        }
    for (const Wait& w : waits_)
        if (const SceneObject* owner = w.owner.get(); owner && owner->activeInHierarchy())
            soonest = std::min(soonest, w.due - clock_);
    soonest = std::min(soonest, tweens_.nextDueIn());
    {
        std::lock_guard lock(inbox_->mutex);
        if (!inbox_->posts.empty())
            return 0;
        for (const Job& job : jobs_) {
            const bool finished =
                job.finished || std::find(inbox_->finishedJobs.begin(), inbox_->finishedJobs.end(), job.id) !=
                                    inbox_->finishedJobs.end();
            if (finished || options_.waitForWork)
                soonest = std::min(soonest, job.due - clock_);
        }
    }
    return std::max(soonest, 0.0);
}

void Runtime::flush() {
    if (!doomed_.empty()) {
        // Every onDestroy runs before anything is freed; those may destroy more, which joins this flush.
        std::vector<SceneObject*> doomed;
        for (std::size_t done = 0; done < doomed_.size();) {
            const std::size_t end = doomed_.size();
            for (; done < end; ++done)
                for (std::size_t i = 0; i < doomed_[done]->components_.size(); ++i)
                    doomed_[done]->components_[i]->onDestroy();
        }
        doomed.swap(doomed_);
        auto dead = [](Component* c) { return c->object_->destroyed_; };
        std::erase_if(starting_, dead);
        std::erase_if(updating_, dead);
        std::erase_if(late_, dead);
        std::erase_if(joining_, [](const auto& j) { return j.first->object_->destroyed_; });
        std::erase_if(drawn_, [](const Drawn& d) { return d.renderer->object().destroyed_; });
        std::erase_if(areas_, dead);
        // Unlink the top-most doomed objects from their living parents, each parent's list in one pass;
        // their subtrees go with them.
        std::vector<SceneObject*> parents;
        for (SceneObject* o : doomed)
            if (o->parent_ && !o->parent_->destroyed_)
                parents.push_back(o->parent_);
        std::sort(parents.begin(), parents.end());
        parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
        for (SceneObject* parent : parents)
            std::erase_if(parent->children_, [](const auto& c) { return c->destroyed_; });
    }
    admit();
}

void Runtime::admit() {
    if (joining_.empty())
        return;
    std::vector<std::pair<Component*, unsigned>> joining;
    joining.swap(joining_);
    bool lateChanged = false;
    for (auto& [c, phases] : joining) {
        if (phases & PHASE_START)
            starting_.push_back(c);
        else
            c->started_ = true;
        if (phases & PHASE_UPDATE)
            updating_.push_back(c);
        if (phases & PHASE_LATE) {
            late_.push_back(c);
            lateChanged = true;
        }
    }
    if (lateChanged)
        std::stable_sort(late_.begin(), late_.end(),
                         [](Component* a, Component* b) { return a->lateOrder() < b->lateOrder(); });
}

void Runtime::forEachComponent(const std::function<void(Component&)>& fn) {
    // Handles first: the hooks may change the tree. Children come before their parent, so that an owner
    // (the game controller) sees what its parts (the page on screen) did in the same step.
    std::vector<ObjectRef> objects;
    const auto collect = [&objects](const auto& self, SceneObject& o) -> void {
        for (const auto& child : o.children())
            self(self, *child);
        objects.push_back(ObjectRef(&o));
    };
    collect(collect, *root_);
    for (const ObjectRef& ref : objects)
        if (SceneObject* o = ref.get())
            for (std::size_t i = 0; i < o->components_.size(); ++i)
                fn(*o->components_[i]);
}

void Runtime::applicationPause(bool paused) {
    forEachComponent([paused](Component& c) { c.onApplicationPause(paused); });
}

void Runtime::applicationQuit() {
    forEachComponent([](Component& c) { c.onApplicationQuit(); });
}

} // namespace glint
