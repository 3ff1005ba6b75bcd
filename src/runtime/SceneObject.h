#pragma once

#include "runtime/Component.h"
#include "runtime/FreeList.h"
#include "runtime/ObjectRef.h"
#include "runtime/PoolAllocator.h"
#include "runtime/Ref.h"
#include "runtime/Value.h"
#include "runtime/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace glint {

class Runtime;

// A node of the scene: name, parent and children, a transform, an active flag and components.
// Parents own their children. Positions are world units (100 design pixels), y upwards. Rotation is Euler
// degrees, counter-clockwise about z as seen on screen; rotations about x and y only foreshorten the picture.
class SceneObject {
public:
    using Children = std::vector<std::unique_ptr<SceneObject>, PoolAllocator<std::unique_ptr<SceneObject>>>;
    using Components = std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

    SceneObject(Runtime& runtime, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();
    static void* operator new(std::size_t size) { return FreeList::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { FreeList::release(block, size); }

    Runtime& runtime() const { return runtime_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Hierarchy. setParent keeps the local transform unless keepWorld is set. A null parent is the scene
    // root. Moving the root, or an object under itself or its own subtree, is refused with a log line; an
    // object moved under a destroyed parent is destroyed with it.
    SceneObject* parent() const;
    void setParent(SceneObject* parent, bool keepWorld = false);
    const Children& children() const { return children_; }
    SceneObject* child(std::string_view name) const;
    // Depth-first search of the subtree, this object included.
    SceneObject* find(std::string_view name);

    // Transform.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 localRotation() const { return localRotation_; }
    void setLocalRotation(Vec3 r) { localRotation_ = r; }
    Vec3 position() const;
    void setPosition(Vec3 p);
    Vec3 rotation() const;
    void setRotation(Vec3 r);
    Vec3 lossyScale() const;
    // The world transform in one walk up the parents: position(), rotation() and lossyScale() as they read.
    struct Pose {
        Vec3 position;
        Vec3 rotation;
        Vec3 scale;
    };
    Pose pose() const;

    // Activity. An inactive object, and everything under it, is not updated, drawn or touched.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Destruction is deferred to the frame's flush, after the tweens; from this call on, handles to the
    // object and to everything under it read as empty.
    void destroy();
    bool destroyed() const { return destroyed_; }

    // Components.
    template <class T, class... Args> T& add(Args&&... args);
    template <class T> T* get() const;
    const Components& components() const { return components_; }

    // Calls the method named `method` on every component that answers to it, in component order. Returns
    // whether any did; an unanswered name writes one line to the debug log.
    bool call(std::string_view method, const Value& arg = {});

    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }
    std::uint64_t serial() const { return serial_; }

private:
    friend class Runtime;
    void attach(std::unique_ptr<Component> component, const MethodTable* methods, unsigned phases);
    // Recomputes activeInHierarchy below here; components of objects that became active hear onEnable.
    void refreshActive();

    Runtime& runtime_;
    std::string name_;
    SceneObject* parent_ = nullptr;
    Children children_;
    Components components_;
    Vec3 localPosition_;
    Vec3 localScale_{1, 1, 1};
    Vec3 localRotation_;
    bool active_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    std::uint64_t serial_ = 0;
};

} // namespace glint

#include "runtime/SceneObject.inl"
