#pragma once

#include "runtime/FreeList.h"

#include "runtime/MethodTable.h"

#include <cstdint>

namespace glint {

class Runtime;
class SceneObject;

// Base of everything attached to a scene object. The run time calls the hooks below; a class joins the
// per-frame phases only for the hooks it overrides (SceneObject::add sees which), so an idle
// component costs nothing per frame.
//
// Lifetime: a component lives exactly as long as its scene object. Code that keeps one across frames keeps
// a Ref<T>, which reads as empty once the object is destroyed.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;
    // Made and freed often (every effect has a few), so they recycle their memory.
    static void* operator new(std::size_t size) { return FreeList::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { FreeList::release(block, size); }

    SceneObject& object() const { return *object_; }
    Runtime& runtime() const;
    bool started() const { return started_; }

    // Runs once, on the first frame the component's object is active, before its first update.
    virtual void start() {}
    // Ordinary per-frame update (sprite callbacks, behaviours).
    virtual void update() {}
    // After every ordinary update. Components with a lower lateOrder() run first; timers use -1.
    virtual void lateUpdate() {}
    virtual int lateOrder() const { return 0; }
    // Seconds of game time from now until update() or lateUpdate() next has something to do: 0 for the
    // next frame, infinity for "not until something calls me". A still window sleeps until the soonest.
    // Only asked of a class that declares it where (or below where) its update hooks are declared; a class
    // that overrides an update hook below that runs every frame.
    virtual double nextDueIn() const { return 0; }

    // Touch messages for the touch area on this component's object: began on press, dragged on every
    // frame while held, ended on release wherever the finger is then.
    virtual void onTouchBegan() {}
    virtual void onTouchDragged() {}
    virtual void onTouchEnded() {}

    // The object went from inactive to active in the hierarchy.
    virtual void onEnable() {}
    // The object is being destroyed (at the frame's flush, after the tweens). Other objects may already be
    // gone.
    virtual void onDestroy() {}
    // The application goes to the background (true) or comes back (false), and quits.
    virtual void onApplicationPause(bool /*paused*/) {}
    virtual void onApplicationQuit() {}

private:
    friend class Runtime;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const MethodTable* methods_ = nullptr;
    bool started_ = false;
    bool dueKnown_ = false; // nextDueIn() speaks for the update hooks
};

} // namespace glint
