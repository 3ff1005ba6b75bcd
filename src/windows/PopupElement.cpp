/*
 * Makes the chosen picture as a child of a popup element and places it relative to that element's
 * current position, so a later move of the element carries the picture along.
 */
#include "windows/PopupElement.h"

#include "runtime/Runtime.h"

namespace glint {

SceneObject* PopupElement::showPicture(SceneObject& element, const std::vector<const Template*>& pictures,
                                       int index, float below) {
    Runtime& rt = element.runtime();
    // A null entry within the list counts as missing too.
    if (index < 0 || index >= static_cast<int>(pictures.size()) ||
        !pictures[static_cast<std::size_t>(index)]) {
        rt.log().warning("popup: " + element.name() + " has no picture " + std::to_string(index));
        return nullptr;
    }
    SceneObject& picture = rt.instantiate(*pictures[static_cast<std::size_t>(index)], &element);
    const Vec3 at = element.position();
    picture.setPosition({at.x + OFFSET_X, at.y - below, at.z});
    return &picture;
}

} // namespace glint
