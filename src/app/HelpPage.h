#pragma once

#include "app/PageInterface.h"
#include "runtime/ObjectRef.h"
#include "runtime/Params.h"

#include <string>
#include <vector>

namespace glint {

class GameButton;

// How to play, on screens of lines that the next and previous buttons (or the right and left arrow keys)
// turn, with play, back, feedback, share and sound buttons.
class HelpPage : public PageInterface {
public:
    static const MethodTable& methods();

    // Set in the page's template.
    const Template* UFont_link = nullptr;
    Ref<GameButton> FeedBackBtn;
    Ref<GameButton> FaceBookBtn;
    Ref<GameButton> SoundButton;
    ObjectRef SoundX;
    Ref<GameButton> PlayButton;
    Ref<GameButton> BackButton;
    ObjectRef BianButton;
    ObjectRef LineButton;
    // The screens, each a list of lines; line i is written on anchor Txt[i] (Txt1, Txt2, ...) at TextScale.
    std::vector<std::vector<std::string>> HelpText;
    std::vector<ObjectRef> Txt;
    float TextScale = 1;
    // Shown only where there is a screen to turn to.
    Ref<GameButton> NextButton;
    Ref<GameButton> PrevButton;

    // The screen shown, from 0.
    int screen() const { return screen_; }
    void showScreen(int index);

    void start() override;
    void update() override;
    // Keys arrive as queued input, which makes the run time due by itself.
    double nextDueIn() const override { return DisplayObject::nextDueIn(); }
    void Adaptation();
    void PlayHandle();
    void BackHandle();
    void NextHandle();
    void PrevHandle();
    void SoundBtnHandle();
    void Dispose() override;

protected:
    void OnPageInit(const ParamsPtr& Para) override;

private:
    int screen_ = 0;
};

} // namespace glint
