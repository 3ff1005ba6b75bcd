#pragma once

#include "runtime/Component.h"
#include "runtime/Params.h"

#include <vector>

namespace glint {

struct Template;

// A line of message in a popup: one of its pictures, chosen by "title_id".
class wintopMess : public Component {
public:
    // Design px.
    static constexpr int HEIGHT = 40;
    int height = HEIGHT;
    // Set in the element's template.
    std::vector<const Template*> message;

    void init(const ParamsPtr& para);
    void Dispose();
};

} // namespace glint
