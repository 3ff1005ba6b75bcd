#pragma once

#include "runtime/Component.h"
#include "runtime/Params.h"

#include <vector>

namespace glint {

struct Template;

// The title strip at the top of a popup: one of its pictures, chosen by "title_id".
class wintop : public Component {
public:
    // Design px.
    static constexpr int HEIGHT = 42;
    int height = HEIGHT;
    // Set in the element's template.
    std::vector<const Template*> title;

    void init(const ParamsPtr& para);
    void Dispose();
};

} // namespace glint
