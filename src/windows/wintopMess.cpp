/*
 * Shows the message picture, number 0 without parameters; the whole-number division gives 40 / 3 *
 * 4 / 200 = 0.26 world units.
 */
#include "windows/wintopMess.h"

#include "runtime/SceneObject.h"
#include "windows/PopupElement.h"

namespace glint {

void wintopMess::init(const ParamsPtr& para) {
    PopupElement::showPicture(object(), message, para ? para->getInt("title_id") : 0,
                              PopupElement::textDepth(height));
}

void wintopMess::Dispose() {
    object().destroy();
}

} // namespace glint
