#pragma once

#include <functional>
#include <string>

namespace glint {

class SceneObject;

// A named recipe for an object tree: what the scene "holds" as a prefab. The run time makes the root
// object (named after the template) and the recipe adds components, children and the fields set in the
// scene. Game code keeps `const Template*` in its *_link fields.
struct Template {
    std::string name;
    std::function<void(SceneObject& root)> build;
};

} // namespace glint
