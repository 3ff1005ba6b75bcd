#pragma once

#include "runtime/Component.h"
#include "runtime/ObjectRef.h"
#include "runtime/Vec2.h"

#include <limits>

namespace glint {

class MainPage;

// Keyboard play on the game page, a component beside the page's own. The scene's FocusRing reads the keys
// and the gamepad and hands this page what is the board's:
// - the arrow keys (the d-pad) move a cursor over the field's cells, stopping at the edges; the first one
//   shows the cursor where it was, and the next press or move of the pointer hides it again;
// - Enter (Space, A) taps the jewel under the cursor exactly as a touch on that spot would, so the rules
//   stay the board's: a locked jewel, an empty cell or anything standing over the jewel takes the tap;
// - the back key (Escape, B) and the pause key (P, Start) are the pause button: they pause a running
//   game (the pause window answers them once it is open).
class KeyboardPlay : public Component {
public:
    static const MethodTable& methods();

    // The cursor's picture, set in the page's template; the cursor starts on the bottom row's middle.
    ObjectRef Cursor;
    int column = 5;
    int row = 12;

    void start() override;
    void update() override;
    // Keys and touches arrive as queued input, which makes the run time due by itself.
    double nextDueIn() const override { return std::numeric_limits<double>::infinity(); }

    // Shows the cursor, moved by the given cells when it was shown already.
    void move(int columns, int rows);
    // Taps the spot under the cursor when it is shown.
    void tap();
    bool shown() const;
    void hide();
    // A game runs on the page: started, neither paused nor over. Only then does the board take keys.
    bool playing() const;
    // The back and pause keys: the pause button, once the game has started.
    void PauseKey();

private:
    MainPage* page() const;
    void place();
    Vec2 lastPointer_;
};

} // namespace glint
