/*
 * Keeps a tree of objects in which parents own their children and world transforms are worked out
 * on demand by walking up the parents, not stored. World reads go through pose(), while the world
 * setters undo the parent's pose and store local values. The active state is cached instead, so
 * refreshActive() has to push it down the tree after a flag or a parent changes. Destroyed objects
 * stay in the tree for a while, and name searches pass over them.
 */
#include "runtime/SceneObject.h"

#include "runtime/Runtime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace glint {

namespace {
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

// Turns v counter-clockwise about z: (1, 0, 0) by 90 degrees gives about (0, 1, 0).
Vec3 rotateZ(Vec3 v, float degrees) {
    if (degrees == 0)
        return v;
    const float c = std::cos(degrees * DEG);
    const float s = std::sin(degrees * DEG);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
} // namespace

SceneObject::SceneObject(Runtime& runtime, std::string name) : runtime_(runtime), name_(std::move(name)) {
    components_.reserve(2); // most objects have one or two
    slot_ = runtime_.allocateSlot(*this);
}

SceneObject::~SceneObject() {
    // Children go first, so that a component never outlives the objects it was built with.
    children_.clear();
    components_.clear();
    runtime_.releaseSlot(*this);
}

// Top-level objects report null, the same value setParent() takes to mean the scene root.
SceneObject* SceneObject::parent() const {
    return parent_ == &runtime_.root() ? nullptr : parent_;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    SceneObject* target = parent ? parent : &runtime_.root();
    if (target == parent_)
        return;
    if (!parent_) {
        runtime_.log().error("setParent: the scene root stays where it is");
        return;
    }
    // Meeting this object on the way up from the target means the move would close a loop and cut
    // the subtree off from the root.
    for (const SceneObject* up = target; up; up = up->parent_)
        if (up == this) {
            runtime_.log().error("setParent: \"" + name_ + "\" cannot go under \"" + target->name_ +
                                 "\", which is itself or below it");
            return;
        }
    // Both are computed from the current parent, so they must be read before parent_ changes.
    const Vec3 worldPos = position();
    const Vec3 worldRot = rotation();
    auto& siblings = parent_->children_;
    const auto at =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    // Ownership moves to a local first; erasing an entry that still held the pointer would delete
    // this object.
    std::unique_ptr<SceneObject> self = std::move(*at);
    siblings.erase(at);
    parent_ = target;
    target->children_.push_back(std::move(self));
    if (keepWorld) {
        // Solved against the new parent. The local scale is left alone, so the world scale can
        // still change.
        setPosition(worldPos);
        setRotation(worldRot);
    }
    refreshActive();
    if (target->destroyed_)
        destroy(); // goes with its parent, as an object created under it does
}

SceneObject* SceneObject::child(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name_ == name && !c->destroyed_)
            return c.get();
    return nullptr;
}

// A match deep under the first child wins over a direct second child. A destroyed object hides its
// whole subtree.
SceneObject* SceneObject::find(std::string_view name) {
    if (destroyed_)
        return nullptr;
    if (name_ == name)
        return this;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (SceneObject* found = children_[i]->find(name))
            return found;
    return nullptr;
}

// The scene root is never moved, turned or scaled: its children stand in world space.
SceneObject::Pose SceneObject::pose() const {
    if (!parent_ || !parent_->parent_)
        return {localPosition_, Vec3{} + localRotation_, localScale_};
    const Pose up = parent_->pose();
    // Scale, then turn, then shift. Under a parent at (10, 0) with scale 2 and a 90 degree turn,
    // local (3, 0) becomes (6, 0), then (0, 6), then (10, 6).
    const Vec3 scaled{localPosition_.x * up.scale.x, localPosition_.y * up.scale.y,
                      localPosition_.z * up.scale.z};
    return {up.position + rotateZ(scaled, up.rotation.z),
            up.rotation + localRotation_,
            {up.scale.x * localScale_.x, up.scale.y * localScale_.y, up.scale.z * localScale_.z}};
}

Vec3 SceneObject::position() const {
    return pose().position;
}

// Undoes pose() in reverse order: with the parent of the example there, (10, 6) becomes (0, 6),
// then (6, 0), then (3, 0).
void SceneObject::setPosition(Vec3 p) {
    if (!parent_ || !parent_->parent_) {
        localPosition_ = p;
        return;
    }
    const Pose up = parent_->pose();
    const Vec3 local = rotateZ(p - up.position, -up.rotation.z);
    // An axis the parent scales to zero cannot be undone, so its local coordinate becomes 0 rather
    // than infinity or NaN.
    auto divide = [](float a, float b) { return b == 0 ? 0 : a / b; };
    localPosition_ = {divide(local.x, up.scale.x), divide(local.y, up.scale.y), divide(local.z, up.scale.z)};
}

Vec3 SceneObject::rotation() const {
    return pose().rotation;
}

void SceneObject::setRotation(Vec3 r) {
    localRotation_ = parent_ ? r - parent_->rotation() : r;
}

Vec3 SceneObject::lossyScale() const {
    return pose().scale;
}

void SceneObject::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    refreshActive();
}

// Stops where the combined flag is unchanged, because descendants depend on nothing else above
// them. This object is settled before its children, which read its flag.
void SceneObject::refreshActive() {
    const bool was = activeInHierarchy_;
    activeInHierarchy_ = active_ && (!parent_ || parent_->activeInHierarchy_);
    if (was == activeInHierarchy_)
        return;
    if (activeInHierarchy_ && !destroyed_)
        for (std::size_t i = 0; i < components_.size(); ++i)
            components_[i]->onEnable();
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->refreshActive();
}

void SceneObject::destroy() {
    if (!destroyed_)
        runtime_.markDestroyed(*this);
}

void SceneObject::attach(std::unique_ptr<Component> component, const MethodTable* methods, unsigned phases) {
    component->object_ = this;
    component->methods_ = methods;
    component->dueKnown_ = (phases & PHASE_DUE_KNOWN) != 0;
    // Taken before the pointer is moved from; the component keeps its address inside the vector's
    // unique_ptr.
    Component& c = *component;
    components_.push_back(std::move(component));
    runtime_.enlist(c, phases);
    runtime_.track(c);
}

bool SceneObject::call(std::string_view method, const Value& arg) {
    bool answered = false;
    // By index: a handler may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (!c.methods_)
            continue;
        if (const MethodTable::Entry* e = c.methods_->find(method)) {
            answered = true;
            e->invoke(c, arg);
        }
    }
    if (!answered)
        runtime_.log().debug("call: nothing on \"" + name_ + "\" answers to " + std::string(method));
    return answered;
}

} // namespace glint
