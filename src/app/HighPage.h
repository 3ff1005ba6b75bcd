#pragma once

#include "app/PageInterface.h"
#include "runtime/ObjectRef.h"
#include "runtime/Params.h"

namespace glint {

class GameButton;
class GameScoreScript;

// The best score, with play, back, leaderboard, share and sound buttons.
class HighPage : public PageInterface {
public:
    static const MethodTable& methods();

    // Set in the page's template.
    const Template* UFont_link = nullptr;
    Ref<GameButton> FaceBookBtn;
    Ref<GameButton> SoundButton;
    ObjectRef SoundX;
    Ref<GameButton> PlayButton;
    Ref<GameButton> BackButton;
    Ref<GameButton> RankButton;
    Ref<GameScoreScript> Num;
    ObjectRef BianButton;
    ObjectRef LineButton;

    void start() override;
    void Adaptation();
    void PlayHandle();
    void BackHandle();
    void RankHandle();
    void SoundBtnHandle();
    void Dispose() override;

protected:
    void OnPageInit(const ParamsPtr& Para) override;
};

} // namespace glint
