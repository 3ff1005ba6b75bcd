/*
 * Shows the title picture, number 0 without parameters, at a depth of 42 / 3 * 4 / 200 = 0.28
 * world units.
 */
#include "windows/wintop.h"

#include "runtime/SceneObject.h"
#include "windows/PopupElement.h"

namespace glint {

void wintop::init(const ParamsPtr& para) {
    PopupElement::showPicture(object(), title, para ? para->getInt("title_id") : 0,
                              PopupElement::textDepth(height));
}

void wintop::Dispose() {
    object().destroy();
}

} // namespace glint
