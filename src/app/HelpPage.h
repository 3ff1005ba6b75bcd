#pragma once

#include "app/PageInterface.h"
#include "runtime/ObjectRef.h"
#include "runtime/Params.h"

#include <array>

namespace glint {

class GameButton;

// Eight lines on how to play, with play, back, feedback, share and sound buttons.
class HelpPage : public PageInterface {
public:
    static const MethodTable& methods();

    // The eight lines, as the page shows them.
    static const std::array<const char*, 8> HELP_TEXT;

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
    // Anchors of the lines Txt1 to Txt8.
    std::array<ObjectRef, 8> Txt;

    void OnInit(GameControl* game, int PAGE_INDEX, const ParamsPtr& Para);
    void start() override;
    void Adaptation();
    void PlayHandle();
    void BackHandle();
    void SoundBtnHandle();
    void Dispose();
};

} // namespace glint
