#pragma once

#include "runtime/Component.h"
#include "runtime/Params.h"
#include "runtime/Ref.h"

#include <string>
#include <vector>

namespace glint {

class GameButton;
class Popup;
struct Template;

// What the centre and bottom buttons of a popup share: a caption picture chosen by "title_id" over the
// pressable ButtonBG, whose release hands ButtonName to the popup. The buttons stay live while the popup
// plays its exit.
class PopupButton : public Component {
public:
    // Set by the popup.
    Ref<Popup> Popup_Root;
    std::string ButtonName;
    // Design px.
    int height = 0;
    // Set in the element's template.
    std::vector<const Template*> title;
    Ref<GameButton> ButtonBG;

    // "title_id" and "ButtonName".
    void init(const ParamsPtr& para);
    void ButtonHandle();
    void Dispose();

protected:
    explicit PopupButton(int elementHeight) : height(elementHeight) {}
};

} // namespace glint
