#pragma once

#include "runtime/Component.h"
#include "runtime/ObjectRef.h"
#include "runtime/Params.h"
#include "runtime/Ref.h"

namespace glint {

class Popup;
class UHttp;
struct Template;

// The picture of a popup: the recommended app's icon, read through the cache (else from the server) and
// put on Images once it has arrived. Until then, and for good when it cannot be read, Images shows the
// template's own picture.
class winImageload : public Component {
public:
    Ref<Popup> Popup_Root;
    // Design px.
    static constexpr int HEIGHT = 80;
    int height = HEIGHT;
    // Set in the element's template.
    const Template* UHttp_link = nullptr;
    ObjectRef Images;
    // Set by the element.
    Ref<UHttp> Http;

    // The table is not read.
    void init(const ParamsPtr& para);
    void loadCompletedHandle();
    void loadErrorHandle() {}
    // Ends a read under way: nothing is reported after this.
    void Dispose();
};

} // namespace glint
