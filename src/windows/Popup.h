#pragma once

#include "runtime/ObjectRef.h"
#include "windows/WindowsBase.h"
#include "windows/poppara.h"

#include <string>
#include <vector>

namespace glint {

struct Template;
struct Vec3;

// A window built from a list of elements stacked top to bottom in list order: title strips, messages,
// centre and bottom buttons and the recommended app's picture. It knows nothing of what its buttons mean:
// a press plays the window's exit, and then the button's name goes to the page that opened it
// (PageInterface::PopUpCloseHandle), which disposes of the popup.
//
// A second press during the exit starts the exit again with its own name, and only the last exit ends, so
// the page hears of the popup once.
class Popup : public WindowsBase {
public:
    static const MethodTable& methods();

    // Set in the popup's template.
    const Template* wintop_link = nullptr;
    const Template* wintopMess_link = nullptr;
    const Template* wincenterbutton_link = nullptr;
    const Template* winButtomButton_link = nullptr;
    const Template* winImageload_link = nullptr;
    // Design px; not used by the layout.
    int window_width = 220;
    int window_height = 0;
    float init_x = 0;
    // Running total of the heights of the elements made so far, design px.
    float init_y = 0;
    // The elements, in list order.
    std::vector<ObjectRef> ObjAry;

    // Builds the elements from the page's centre down, centres the stack on the page in whole world units
    // and plays the entrance. Game must be set first.
    void init(const std::vector<poppara>& popAry);
    void DoButtonHandle(const std::string& Name);
    // The back key: as the popup's "close" button, which every popup has.
    void CloseKey();
    void Dispose();

protected:
    void WindowsOut(const Value& Type);

private:
    template <class Element> void addElement(const Template* link, const Vec3& page, const ParamsPtr& para);
};

} // namespace glint
