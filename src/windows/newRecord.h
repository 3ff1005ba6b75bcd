#pragma once

#include "runtime/Component.h"
#include "runtime/ObjectRef.h"

namespace glint {

struct Template;

// The new-record badge. It only writes its label; the game page scales it in and out.
class newRecord : public Component {
public:
    // Set in the badge's template.
    const Template* UFont_link = nullptr;
    ObjectRef recordTxt;

    void init();
};

} // namespace glint
