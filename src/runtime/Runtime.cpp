#include "runtime/Runtime.h"

#include "runtime/Camera.h"
#include "runtime/PictureRenderer.h"
#include "runtime/Presenter.h"
#include "runtime/SilentAudio.h"
#include "runtime/TouchArea.h"

#include <algorithm>
#include <cassert>
#include <ctime>

namespace glint {

Runtime* Runtime::current_ = nullptr;

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(Options options) : options_(std::move(options)), random_(options_.seed) {
    assert(!current_ && "one run time at a time");
    current_ = this;
    slots_.push_back({}); // slot 0 is never used, so a zero handle is always empty
    root_ = std::make_unique<SceneObject>(*this, "Scene");
    audio_ = std::make_unique<SilentAudio>();
}

Runtime::~Runtime() {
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
        slots_.push_back({});
    }
    slots_[slot].object = &object;
    object.generation_ = slots_[slot].generation;
    object.serial_ = nextSerial_++;
    return slot;
}

void Runtime::releaseSlot(const SceneObject& object) {
    Slot& s = slots_[object.slot()];
    if (s.object == &object) {
        s.object = nullptr;
        ++s.generation;
        freeSlots_.push_back(object.slot());
    }
}

SceneObject* Runtime::resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots_.size())
        return nullptr;
    const Slot& s = slots_[slot];
    if (s.generation != generation || !s.object || s.object->destroyed_)
        return nullptr;
    return s.object;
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
    std::vector<SceneObject*> stack{root_.get()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_ || (activeOnly && !o->active_))
            continue;
        if (o != root_.get() && o->name_ == name)
            return o;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

void Runtime::markDestroyed(SceneObject& object) {
    object.destroyed_ = true;
    doomed_.push_back(&object);
    for (auto& c : object.children_)
        if (!c->destroyed_)
            markDestroyed(*c);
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
    return keep(textures_, std::move(texture));
}

const Texture* Runtime::texture(std::string_view name) const {
    return lookUp(textures_, name);
}

const AudioClip& Runtime::addClip(AudioClip clip) {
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

Runtime::DrawKey Runtime::drawKeyOf(const SceneObject& object) const {
    // A touch area without a picture of its own takes the drawing place of its first picture below it.
    std::vector<const SceneObject*> stack{&object};
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (auto* r = o->get<PictureRenderer>())
            return {sortingLayerIndex(r->sortingLayer), r->order, o->position().z, o->serial()};
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    return {-1, 0, object.position().z, object.serial()};
}

std::vector<PictureRenderer*> Runtime::drawList() {
    std::vector<std::pair<DrawKey, PictureRenderer*>> keyed;
    std::vector<SceneObject*> stack{root_.get()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_ || !o->active_)
            continue;
        for (auto& c : o->components_)
            if (auto* r = dynamic_cast<PictureRenderer*>(c.get()); r && r->enabled && r->material.mainTexture)
                keyed.push_back(
                    {{sortingLayerIndex(r->sortingLayer), r->order, o->position().z, o->serial()}, r});
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PictureRenderer*> list;
    list.reserve(keyed.size());
    for (auto& [key, r] : keyed)
        list.push_back(r);
    return list;
}

TouchArea* Runtime::hitTest(float screenX, float screenY) {
    Camera* camera = mainCamera();
    if (!camera)
        return nullptr;
    const Vec3 world = camera->screenToWorld({screenX, screenY, 0});
    TouchArea* best = nullptr;
    DrawKey bestKey{};
    std::vector<SceneObject*> stack{root_.get()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_ || !o->active_)
            continue;
        for (auto& c : o->components_)
            if (auto* area = dynamic_cast<TouchArea*>(c.get());
                area && area->enabled && area->contains(world.x, world.y)) {
                const DrawKey key = drawKeyOf(*o);
                if (!best || bestKey < key) {
                    best = area;
                    bestKey = key;
                }
            }
        for (auto& child : o->children_)
            stack.push_back(child.get());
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

bool Runtime::keyPressed(std::string_view name) const {
    return std::find(keysThisFrame_.begin(), keysThisFrame_.end(), name) != keysThisFrame_.end();
}

void Runtime::deliverInput() {
    keysThisFrame_.swap(keyQueue_);
    keyQueue_.clear();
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
    time_ = static_cast<float>(clock_);
    dt_ = dt;
    ++frame_;

    admit(); // components made between frames take part in this one
    deliverInput();
    runStarts();
    runUpdates();
    runLateUpdates();
    runWaits();
    tweens_.step(*this, dt);
    audio_->update(time_);
    flush();
    if (presenter_)
        presenter_->present(*this);
}

void Runtime::runStarts() {
    if (starting_.empty())
        return;
    // Start hooks may create components; they start next frame.
    std::vector<Component*> pending;
    pending.swap(starting_);
    for (Component* c : pending) {
        if (c->object_->destroyed_)
            continue;
        if (!c->object_->activeInHierarchy()) {
            starting_.push_back(c);
            continue;
        }
        c->started_ = true;
        c->start();
    }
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
    waits_.push_back({id, ObjectRef(&owner), time_ + seconds, std::move(callback)});
    return id;
}

void Runtime::cancelWait(WaitId id) {
    std::erase_if(waits_, [id](const Wait& w) { return w.id == id; });
}

void Runtime::runWaits() {
    std::erase_if(waits_, [](const Wait& w) { return w.owner.empty(); });
    std::vector<Wait> due;
    for (auto it = waits_.begin(); it != waits_.end();) {
        if (time_ >= it->due) {
            due.push_back(std::move(*it));
            it = waits_.erase(it);
        } else {
            ++it;
        }
    }
    for (Wait& w : due)
        if (w.owner.get())
            w.callback();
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
    std::vector<ObjectRef> objects;
    std::vector<SceneObject*> stack{root_.get()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        objects.push_back(ObjectRef(o));
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(it->get());
    }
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
