#pragma once

#include "runtime/ObjectRef.h"
#include "runtime/Ref.h"
#include "windows/WindowsBase.h"

#include <string>

namespace glint {

class GameButton;
struct Template;

// The window that stands over a paused game: resume or go back to the menu. Its buttons work from the end
// of its entrance, when it also stores the running score as best when it beats it; from then on the back
// and pause keys resume, and N leaves for a new game (NewGameHandle). Its line about the maker's other
// games shows only while the promotion badge it points at is on screen.
class Pausewins : public WindowsBase {
public:
    static const MethodTable& methods();

    // Set in the window's template.
    const Template* UFont_link = nullptr;
    Ref<GameButton> ReumseBtn;
    Ref<GameButton> MenuBtn;
    ObjectRef Moretxt;
    // The line under Moretxt, from the scene.
    std::string MoreLabel;
    // The widest the line under Moretxt may be, world units (0: however wide).
    float MoretxtWidth = 0;

    void init();
    void PlayHandle();
    void MenuHandle();
    void MoreHandle();
    // Leaves the game for a new one, as MENU then PLAY would, in one slide: the exit, then
    // MainPage::NewGameHandle. Nothing before the window is ready.
    void NewGameHandle();
    // The back and pause keys: PLAY, once the window is ready.
    void ResumeKey();
    void Dispose();
    // The buttons have been wired and the window stands still (not leaving).
    bool ready() const;
    // The line about the other games is on screen.
    bool moreShown() const;

protected:
    void WindowsIn();
    void WindowsOut(const Value& Type);

private:
    // The badge was pressed: it goes, and the line with it.
    void badgeGone();

    bool ready_ = false;
    ObjectRef moreLabel_;
};

} // namespace glint
