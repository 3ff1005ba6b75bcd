#pragma once

#include "display/AdapteInterface.h"
#include "display/Event.h"
#include "display/GameButton.h"
#include "runtime/Listener.h"
#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"

#include <string>
#include <vector>

namespace glint {

class GameControl;
class Popup;
struct poppara;
struct Template;

// What every page shares: its controller and state number, the sound toggles, the feedback and share
// buttons, and the two self-promotion popups (rate the game, a recommended app) with their timing rules.
// A page holds at most one popup; when it has closed, the popup hands back the name of the pressed button.
class PageInterface : public AdapteInterface {
public:
    static const MethodTable& methods();

    // Least gaps between two popups of one kind, in GetTimes seconds.
    static constexpr int PopRateTime = 10000;
    static constexpr int PopTuiTime = 10000;

    const Template* PopUp_link = nullptr;
    Ref<Popup> PopupObj;
    bool init = false;
    std::string PageName = "PageInterface";
    Ref<GameControl> Control;
    int PAGE_INDEX = 0;

    // The controller's call on the page it has just shown: takes the controller and the page number, then
    // runs the page's own OnPageInit. Only the first call does anything, so no listener is added twice.
    void OnInit(GameControl* game, int PAGE_INDEX, const ParamsPtr& Para);
    void MusicSelectHandle();
    void SoundSelectHandle();
    void FeedBackHandle();
    void FaceBookHandle();
    bool EnablePopRate();
    void ShowPopUpRate(bool Show);
    void ShowThanksPop();
    bool enableTuijian() const;
    void viewTuijianApp();
    void PopUpCloseHandle(const std::string& ButtonName);
    bool EnablePopTui();
    void showTuijianApp(bool Show);
    // The controller's call on the page it has left; a page that holds more (timers, windows) lets it go
    // first, then calls this, which destroys the page's object.
    virtual void Dispose();

protected:
    // What a page does when it is first shown; the controller and PAGE_INDEX are set by then.
    virtual void OnPageInit(const ParamsPtr& /*Para*/) {}

    // The keys FocusRing hands the page when it is the front-most layer. A page answers those it has a use
    // for by binding its own handler to the name (FocusRing::BACK_KEY, ...); the base's do nothing.
    void OnBackKey() {}
    void OnPauseKey() {}
    void OnNewGameKey() {}

    // The click that every button handler plays first.
    void playClick(float volume = 1) const;
    // A draw from 0 to 9 for the popup gates.
    int drawTenth() const;
    // The sound button of every page: click (while the old setting holds), flip the setting, show the
    // cross exactly when sound is off, and apply it.
    void toggleSound(const ObjectRef& cross);
    static void showSoundCross(const ObjectRef& cross);
    // Click, then slide forwards or back to a page.
    void clickGoTo(int pageIndex);
    void clickBackTo(int pageIndex);
    void clickShowLeaderBoard();
    // The page's handler for a button's release.
    template <class Page, class Owner>
    static void listen(const Ref<GameButton>& button, Page* page, void (Owner::*handler)());
    template <class Page, class Owner>
    static void unlisten(const Ref<GameButton>& button, Page* page, void (Owner::*handler)());
    // Moves each object that exists by `amount` (local y, world units).
    static void moveLocalAll(std::initializer_list<ObjectRef> objects, float amount);

private:
    void openPopup(const std::vector<poppara>& elements);
    bool enableAfter(const char* key, int gap);
    void debugPopLog(const char* what) const;
};

template <class Page, class Owner>
void PageInterface::listen(const Ref<GameButton>& button, Page* page, void (Owner::*handler)()) {
    if (button)
        button->addEventListener(Event::EVENT_MOUSE_UP, Listener::of(page, handler));
}

template <class Page, class Owner>
void PageInterface::unlisten(const Ref<GameButton>& button, Page* page, void (Owner::*handler)()) {
    if (button)
        button->removeEventListener(Event::EVENT_MOUSE_UP, Listener::of(page, handler));
}

} // namespace glint
