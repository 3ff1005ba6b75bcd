#pragma once

#include "app/PageInterface.h"
#include "runtime/ObjectRef.h"
#include "runtime/Params.h"

namespace glint {

class BaseSpriteAnim;
class GameButton;

// The first page: play, leaderboard, help, best score, share and sound, the shaking game icon, and now and
// then a popup.
class MenuPage : public PageInterface {
public:
    static const MethodTable& methods();

    // Set in the page's template.
    Ref<GameButton> PlayButton;
    Ref<GameButton> RankButton;
    Ref<GameButton> HelpBtn;
    Ref<GameButton> HighBtn;
    Ref<GameButton> FaceBookBtn;
    Ref<GameButton> SoundButton;
    ObjectRef SoundX;
    ObjectRef BianButton;
    ObjectRef LineButton;
    Ref<BaseSpriteAnim> Icon_Anim;

    void start() override;
    void Adaptation();
    void PlayHandle();
    void RankHandle();
    void HelpHandle();
    void HighHandle();
    void MoreHandle();
    void SoundBtnHandle();
    void Dispose() override;

protected:
    void OnPageInit(const ParamsPtr& Para) override;
};

} // namespace glint
