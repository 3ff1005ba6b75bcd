/*
 * Builds a popup out of a list of element descriptions and reports which button closed it. init
 * makes an element per entry, each hung below the last by the running total init_y, then shifts
 * the finished stack to centre it and starts the entrance. A button's press or the back key comes
 * to DoButtonHandle, whose name travels through Hide to WindowsOut and on to the page.
 */
#include "windows/Popup.h"

#include "app/FocusRing.h"
#include "app/PageInterface.h"
#include "runtime/Runtime.h"
#include "windows/PopupElement.h"
#include "windows/winButtomButton.h"
#include "windows/winImageload.h"
#include "windows/wincenterbutton.h"
#include "windows/wintop.h"
#include "windows/wintopMess.h"

#include <cmath>
#include <type_traits>

namespace glint {

const MethodTable& Popup::methods() {
    static const MethodTable table(&WindowsBase::methods(),
                                   {
                                       MethodTable::bind<&Popup::WindowsOut>("WindowsOut"),
                                       MethodTable::bind<&Popup::CloseKey>(FocusRing::BACK_KEY),
                                   });
    return table;
}

template <class Element>
void Popup::addElement(const Template* link, const Vec3& page, const ParamsPtr& para) {
    // A kind without a template is left out and takes up no height, so the next element closes the
    // gap.
    if (!link)
        return;
    SceneObject& o = runtime().instantiate(*link, &object());
    Element* element = o.get<Element>();
    if (!element) {
        runtime().log().error("popup: the template " + link->name + " holds no element of its kind");
        o.destroy();
        return;
    }
    // Heights are in hundredths of a world unit. For a title (42), a message (40), a centre button
    // (35) and a bottom button (40) the offsets are 0, 0.42, 0.82 and 1.17, and init_y ends at
    // 157.
    o.setPosition({page.x, page.y - init_y / 100, page.z});
    init_y += static_cast<float>(element->height);
    // Decided at compile time because the title and message elements have no Popup_Root to set.
    if constexpr (std::is_base_of_v<PopupButton, Element>)
        element->Popup_Root = this;
    element->init(para);
    ObjAry.emplace_back(&o);
}

void Popup::init(const std::vector<poppara>& popAry) {
    const SceneObject* parent = object().parent();
    const Vec3 page = parent ? parent->position() : Vec3{};
    ObjAry.clear();
    for (const poppara& d : popAry) {
        const auto withName = [&d] {
            return Params::make({{"title_id", d.title_id}, {"ButtonName", d.ButtonName}});
        };
        switch (d.type) {
        case 0:
            addElement<wintop>(wintop_link, page, Params::make({{"title_id", d.title_id}}));
            break;
        case 1:
            addElement<wintopMess>(wintopMess_link, page, withName());
            break;
        case 2:
            addElement<wincenterbutton>(wincenterbutton_link, page, withName());
            break;
        case 3:
            addElement<winButtomButton>(winButtomButton_link, page, withName());
            break;
        case 4:
            addElement<winImageload>(winImageload_link, page, Params::make());
            break;
        default:
            break;
        }
    }
    // Centred on the page: the stack rises by half its height, rounded up to whole world units.
    const float s = std::ceil(init_y * 0.5f / 100);
    // With init_y at 157, s is ceil(0.785) = 1. The shift left cancels the OFFSET_X to the right
    // that showPicture gives a picture.
    for (const ObjectRef& e : ObjAry)
        if (SceneObject* o = e.get())
            o->setPosition(o->position() + Vec3{-PopupElement::OFFSET_X, s, 0});
    WindowsBase::init();
}

void Popup::DoButtonHandle(const std::string& Name) {
    Hide(Name);
}

void Popup::CloseKey() {
    // The same path as a press on a button named "close", so the page cannot tell the two apart.
    DoButtonHandle("close");
}

void Popup::WindowsOut(const Value& Type) {
    if (PageInterface* page = Game.get())
        page->PopUpCloseHandle(Type.asString());
}

void Popup::Dispose() {
    // The element kinds share no base with a Dispose to call, so each is looked up by its own
    // type; a new kind needs a branch here as well as in init. Elements already gone are skipped.
    for (const ObjectRef& e : ObjAry) {
        SceneObject* o = e.get();
        if (!o)
            continue;
        if (auto* title = o->get<wintop>())
            title->Dispose();
        else if (auto* message = o->get<wintopMess>())
            message->Dispose();
        else if (auto* centre = o->get<wincenterbutton>())
            centre->Dispose();
        else if (auto* bottom = o->get<winButtomButton>())
            bottom->Dispose();
        else if (auto* image = o->get<winImageload>())
            image->Dispose();
    }
    ObjAry.clear();
    WindowsBase::Dispose();
}

} // namespace glint
