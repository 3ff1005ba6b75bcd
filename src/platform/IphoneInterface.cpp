/*
 * Puts a GameCenter under the bridge's object and answers the other calls locally: store ids are
 * checked for length, texts go to the log, and a score is handed to the base's recordSubmission.
 * init() has to run first, because SubmitScoreAuto drops scores while GameCenterObj is empty.
 */
#include "platform/IphoneInterface.h"

#include "data/GameData.h"
#include "platform/GameCenter.h"
#include "runtime/Runtime.h"

namespace glint {

namespace {
// Store ids are at least this long; a shorter one is no id.
constexpr std::size_t MIN_ID_LENGTH = 6;
} // namespace

IphoneInterface* IphoneInterface::current() {
    return dynamic_cast<IphoneInterface*>(GameData::GameInterface.get());
}

void IphoneInterface::init() {
    Runtime& rt = runtime();
    SceneObject& made =
        GameCenter_link ? rt.instantiate(*GameCenter_link, &object()) : rt.create("GameCenter", &object());
    // A template without a GameCenter gets one added, so GameCenterObj is set on either path.
    GameCenter* center = made.get<GameCenter>();
    GameCenterObj = center ? center : &made.add<GameCenter>();
}

void IphoneInterface::SubmitScoreAuto(int index, int best) {
    if (GameCenterObj)
        recordSubmission(index, best);
}

bool IphoneInterface::OpenRatePage() {
    return GameData::RateAppId.size() >= MIN_ID_LENGTH;
}

bool IphoneInterface::OpenAppleAppPage(const std::string& appleId) {
    debugLog("OpenAppleAppPage===" + appleId);
    return appleId.size() >= MIN_ID_LENGTH;
}

void IphoneInterface::ShowMoreGame() {
    debugLog("ShowMoreGame");
}

void IphoneInterface::SaveScoreData(const std::string& data) {
    runtime().log().info(data);
}
void IphoneInterface::SaveStarData(const std::string& data) {
    runtime().log().info(data);
}

} // namespace glint
