#pragma once

#include <vector>

namespace glint {

class SceneObject;
struct Template;

// What the elements of a popup share. The popup stacks its elements from the page's centre and then moves
// them all OFFSET_X to the left, so an element shows its picture OFFSET_X to the right of its own origin:
// the pictures end up on the page's centre line.
class PopupElement {
public:
    PopupElement() = delete;

    // World units.
    static constexpr float OFFSET_X = 1.1f;

    // Makes picture `index` of `pictures` under `element`, OFFSET_X to the right of the element and `below`
    // world units under it. Nothing, with a log line, for an index the list does not have.
    static SceneObject* showPicture(SceneObject& element, const std::vector<const Template*>& pictures,
                                    int index, float below);
    // How far under the origin a title or message shows its picture, for an element `height` design px
    // high: a third of the height, as a whole number, times 4, in hundredths.
    static float textDepth(int height) { return static_cast<float>(height / 3 * 4) / 200; }
    // A button's picture sits halfway down.
    static float buttonDepth(int height) { return static_cast<float>(height) / 200; }
};

} // namespace glint
