/*
 * Sets up a popup's button from its parameters and passes its release on to the popup. The name
 * read in init is what ButtonHandle later gives to DoButtonHandle, and so what the page finally
 * hears.
 */
#include "windows/PopupButton.h"

#include "display/Event.h"
#include "display/GameButton.h"
#include "runtime/Listener.h"
#include "windows/Popup.h"
#include "windows/PopupElement.h"

namespace glint {

void PopupButton::init(const ParamsPtr& para) {
    const Params empty;
    const Params& p = para ? *para : empty;
    ButtonName = p.getString("ButtonName");
    // Halfway down the element: 0.175 world units for a height of 35.
    PopupElement::showPicture(object(), title, p.getInt("title_id"), PopupElement::buttonDepth(height));
    if (!ButtonBG)
        return;
    // Named after what it answers, so that a script can press it by name.
    if (!ButtonName.empty())
        ButtonBG->object().setName(ButtonName);
    ButtonBG->addEventListener(Event::EVENT_MOUSE_UP, Listener::of(this, &PopupButton::ButtonHandle));
}

void PopupButton::ButtonHandle() {
    if (Popup_Root)
        Popup_Root->DoButtonHandle(ButtonName);
}

void PopupButton::Dispose() {
    // Once this is cleared, ButtonHandle does nothing.
    Popup_Root.reset();
    object().destroy();
}

} // namespace glint
