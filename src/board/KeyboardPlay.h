#pragma once

#include "runtime/Component.h"
#include "runtime/ObjectRef.h"
#include "runtime/Vec2.h"

#include <limits>

namespace glint {

class MainPage;

// Keyboard play on the game page, a component beside the page's own:
// - the arrow keys move a cursor over the field's cells, stopping at the edges; the first one shows the
//   cursor where it was, and the next press or touch of the pointer hides it again;
// - Enter (or Space) taps the jewel under the cursor exactly as a touch on that spot would, so the rules
//   stay the board's: a locked jewel, an empty cell or anything standing over the jewel takes the tap;
// - P is the pause button; Escape pauses a running game, resumes it from the pause window once that
//   window is still, and leaves a game that is over once its window has finished counting.
class KeyboardPlay : public Component {
public:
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

private:
    MainPage* page() const;
    void hide();
    void place();
    Vec2 lastPointer_;
};

} // namespace glint
