#pragma once

#include <string>

namespace glint {

// One element of a composite popup: its kind (0 title strip, 1 message, 2 centre button, 3 bottom button,
// 4 image), the picture it shows, and for buttons the name handed back when pressed.
struct poppara {
    int type = 0;
    int title_id = 0;
    std::string ButtonName;
    std::string imageurl;
};

} // namespace glint
