#pragma once

#include "data/PlatformBridge.h"
#include "platform/HttpClient.h"
#include "runtime/EventDispatcher.h"
#include "runtime/Ref.h"
#include "runtime/Value.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace glint {

class GameControl;

// The bridge to the phone's own code, and the game's traffic with the maker's server. There is one bridge
// per platform, AndroidInterface and IphoneInterface; every bridge operation here does nothing, and a
// platform overrides what its platform does. The online requests are the same on both: they post a form
// to adaptationHost(GameData::ServerHost, serverPort), handle the JSON reply on the main thread through
// SaveKeyValue, and the configuration request ends with the event EVENT_UPDATE_COMPLETE on the bridge,
// carrying an UpdateEvent. The bridge lives for the whole process.
//
// What a reply hands the game is bounded: a text member longer than LONGEST_TEXT is refused as a member of
// the wrong type is, and one line in the log says so. An item applied only when the reply text names it
// ("CongfigVersion", "iosid", "Gems") counts as absent when the text names it without holding the member.
class PhoneInterface : public PlatformBridge, public EventDispatcher {
public:
    static constexpr const char* EVENT_UPDATE_COMPLETE = "Event_UpdateComplete";
    static constexpr int SERVER_PORT = 7538;
    // The port put after the server's base address; the command line may change it before start-up.
    static int serverPort;

    // The game controller, set when it creates the bridge.
    Ref<GameControl> Control;

    // The running bridge (GameData::GameInterface) as a PhoneInterface; null when there is none.
    static PhoneInterface* current();

    virtual void init() {}
    virtual void SubmitInfiniteScoreAuto() {}
    virtual void SubmitHighScore() {}
    virtual void ShowFeedBack() {}
    virtual void ShowFaceBook() {}
    virtual void ShowTwitter() {}
    virtual void ShowShare() {}
    virtual void SaveScoreData(const std::string& /*data*/) {}
    virtual void SaveStarData(const std::string& /*data*/) {}
    virtual void LeaderBoardScoreCallback(const Value& /*score*/) {}

    // The three requests: the online configuration, the registration of the device, the score upload.
    void UpdateOnlineConfig();
    void RequestGameData() override;
    void SaveLeveStarAndScore(int score, const std::string& stardata, const std::string& scoredata) override;

    // Applies the item `key` of a parsed reply `data` to the saved data; `JsonStr` is the reply text ("" for
    // none), searched where an item is applied only when the text names it. False when a member that
    // had to be read is missing or of another type: the handling of that reply stops there.
    bool SaveKeyValue(const std::string& key, std::string_view JsonStr, const nlohmann::json& data);
    // `hostStr` without its final "/", then ":" and `part`.
    static std::string adaptationHost(std::string hostStr, const std::string& part);
    // Where the requests go.
    static std::string requestAddress();
    // The longest text taken from a reply: ids and icon names, kept in the store and turned into its keys
    // and into cache file names, which with ".png" must stay within a file name's 255 bytes.
    static constexpr std::size_t LONGEST_TEXT = 251;

    // The handling of each request's reply, on the main thread.
    void configurationReply(const HttpClient::Reply& reply);
    void registrationReply(const HttpClient::Reply& reply);
    void uploadReply(const HttpClient::Reply& reply);

    void onDestroy() override { clearEventListeners(); }

protected:
    // The leaderboard bookkeeping of both platforms: records the best score of this score type as handed
    // over and marks it for the server. False, changing nothing, when there is no score or it was handed
    // over already.
    static bool recordSubmission(int index, int best);
    void debugLog(std::string_view text) const;

private:
    // A text member of at most LONGEST_TEXT bytes.
    bool readText(const nlohmann::json& data, const char* name, std::string& out) const;
    // Sets a text setting and its preference when the reply's value differs; first writes 0 under every
    // key of `resets` (what the player answered for the app that was shown until now).
    bool applyText(const nlohmann::json& data, const char* name, std::string& target, const char* prefKey,
                   std::initializer_list<std::string> resets = {}) const;
    void GET_UPDATE();
    void GET();
    void PostLeveStarAndScore(int score, const std::string& stardata, const std::string& scoredata);
    void send(HttpClient::Form form, void (PhoneInterface::*handler)(const HttpClient::Reply&));
};

} // namespace glint
