#pragma once

#include "runtime/Component.h"
#include "runtime/ObjectRef.h"

#include <string>

namespace glint {

struct Template;

// The new-record badge. It only writes its label; the game page scales it in and out.
class newRecord : public Component {
public:
    // The badge draws on the windows' layer but under every window: one opened in the badge's 1.4 s must
    // stand over it. Its ribbon is one order below the label.
    static constexpr int LABEL_ORDER = -3;

    // Set in the badge's template.
    const Template* UFont_link = nullptr;
    ObjectRef recordTxt;
    // The badge's words, from the scene.
    std::string RecordLabel;

    void init();
};

} // namespace glint
