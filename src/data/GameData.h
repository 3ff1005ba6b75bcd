#pragma once

#include "data/GameConfig.h"
#include "data/PlatformBridge.h"
#include "data/PrefStore.h"
#include "runtime/Ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace glint {

// The game's process-wide state and its link to the preference store: the running platform and its bridge,
// the best score of each score type with what has gone to the leaderboard and the server, the screen size,
// the online configuration and the promotion settings. Filled from the store at start-up; read and written
// by name everywhere else. Static only, main thread only.
class GameData {
public:
    GameData() = delete;

    // The bridge of the running platform, set once at start-up; empty until then, and every call that needs
    // it does nothing.
    static Ref<PlatformBridge> GameInterface;

    // Score types: the one played and the one synced with the server, and how many there are.
    static constexpr int levelMode_Index = 0;
    static constexpr int scoreMode_Index = 0;
    static constexpr int LeaderNum = 1;
    // Per score type, built by InitAry: the best score; the highest score handed to or received from the
    // leaderboard or server; whether a score went to the leaderboard but not yet to the server; whether
    // the best score is kept in the store.
    static std::vector<int> HIGHSCORE;
    static std::vector<int> SubmitHighScore;
    static std::vector<bool> CanSubmitToServer;
    static std::vector<std::string> leaderboardID;
    static std::vector<int> HighscoreType;

    static bool music;
    static bool sound;
    // Where the player turned the music or the sound effects off: 1 off, 0 (or nothing) on. Read by
    // InitGameData, so that the choice outlives the run, as a desktop player expects.
    static constexpr const char* MUSIC_OFF_KEY = "MusicOff";
    static constexpr const char* SOUND_OFF_KEY = "SoundOff";
    // Set once the one-time start-up work (bridge, InitGameData) is done.
    static bool Init;
    // Stars and score per level, level n at n - 1; nothing fills them.
    static std::vector<int> levelStarAry;
    static std::vector<int> levelScoreAry;
    static std::vector<int> HintArr;
    // Screen size in pixels, from InitGameData.
    static int ScreenWidth;
    static int ScreeHeight;
    static float Step;

    // The debug switch: log lines, a fixed device id, no commands to the phone, the network taken as up.
    static bool IsDebug;
    // GameConfig::ANDROID or GameConfig::IPHONE.
    static int Platform;

    // Deployment settings; the three service addresses end in "/".
    static std::string more_url;
    static std::string develop_Name;
    static std::string TxtServiceHost;
    static std::string ImageServiceHost;
    static std::string image_Path;
    static std::string ConfigFilePath;
    static std::string ImagesFilePath;
    static std::string ServerHost;
    // The desktop's: where feedback goes (http, https or mailto), and an app's web page, "{id}" standing
    // for its store id.
    static std::string feedback_url;
    static std::string app_page_url;

    // The recommended app: icon file name (no ".png"), store id, and the chance in tenths of offering it.
    static std::string tujian_icon;
    static std::string tujian_appId;
    static int tuijian_Rate;
    static std::string Phone_UUID;
    // "<width>x<height>" in pixels.
    static std::string PhoneRatio;
    static bool canRequest;
    static int update_time_cha;
    static int update_time;
    static int appId;
    static bool updateData;
    // Whether the start-up poll asks for the online configuration.
    static bool needUpdateOnline;
    static int updateVersion;
    static float GameVersion;
    static int InAdShow;
    static int IAd_Show;
    static std::string IAd_Unit;
    static std::string Phone_Name;
    static std::string UserEmails;
    static int showhelp;
    static std::string RateAppId;
    static int Rated;
    static std::string IAd_InterId;
    // Chance in tenths that an interstitial request reaches the iPhone bridge.
    static int InterAd_rate;
    // 1 while the network is taken to be usable.
    static int NetAvailable;
    // 1 once the device is registered with the server.
    static int activate_bool;
    static int local_config_version;
    static int web_config_version;
    static int earn_gem;
    // The app shown by the floating promotion badge.
    static std::string flowtujian_icon;
    static std::string flowtui_appleId;
    static bool check_sign;
    static bool LogSign;
    // Length of a sign-in period in the units of the local time stamp (seconds).
    static int DayTimes;
    static int EarnTimes;

    // The preference store in use: an in-memory one until the program hands over the one in the data folder.
    static PrefStore& store();
    static void setStore(std::unique_ptr<PrefStore> store);

    // Start-up, once per process in this order. InitAry comes before GameConfig::init and the bridge;
    // InitGameData after the bridge is set. `times` is the local time stamp of the sign-in check.
    static void InitAry();
    static void InitGameData(int times);

    static void SaveIntPrefs(const std::string& Key, int Value);
    // The stored integer when it is above 0, else `defaultValue`.
    static int ReadIntPrefs(const std::string& key, int defaultValue);
    static void SaveStringPrefs(const std::string& Key, const std::string& Value);
    // The stored string unless it is absent or empty, else `defaultValue`.
    static std::string ReadStringPrefs(const std::string& key, const std::string& defaultValue);

    // The best score of a score type, first raised to the stored one. An index that is not a score type
    // gives 0 and stores nothing.
    static int getHighScore(int index);
    // Stores the best score; with `submit`, hands it to the leaderboard on Android and iPhone.
    static void saveHighSore(int index, bool submit);
    // Takes `tempHigh` as the best score when it is higher, and stores it; with `submit`, hands the best
    // score to the bridge whether or not it changed.
    static void saveHighSore(int index, int tempHigh, bool submit);
    static void SaveGemNum(bool change);
    // Stores `music` and `sound` under their keys.
    static void SaveSoundChoices();

    // The player's name on the leaderboard, the only name that goes to the server: 3 to 12 ASCII letters
    // and digits, kept under PLAYER_NAME_KEY. Empty until one is chosen (or when what is stored is none).
    static constexpr const char* PLAYER_NAME_KEY = "PlayerName";
    static constexpr std::size_t SHORTEST_NAME = 3;
    static constexpr std::size_t LONGEST_NAME = 12;
    static bool isPlayerName(std::string_view name);
    static std::string playerName();
    // Stores `name` when it is one; false, storing nothing, when not.
    static bool savePlayerName(const std::string& name);
    // Keeps a finished game for the leaderboard.
    static void saveFinishedGame(int score, int level, const DateTime& played);
    // A new sign-in period begins when `now` is at least DayTimes past the stored one.
    static void CheckSignIn(int now);

    static int getScoreOflevel(int lev);
    static int getStarOfLevel(int lev);
    static void SaveLevelStar(int lev, int strNum);
    static void saveLevelScore(int lev, int sco);
    static void SaveLeveStarAndScore(int lev, int strNum, int sco);
    static void LoadGameData(int index, const std::string& Type, const std::string& Data);

    // The registration request of an unregistered device and the network state; the score upload.
    static void RequestSceneData();
    static void SaveDataToServer();

    // Forwarded to the bridge on Android and iPhone; nothing without a bridge.
    static void ShowLeaderBoard();
    static void ShowMoreGame();
    static void HideAd();
    static void ShowAd();
    static void ShowInterstitial();
    static void TostMessage(const std::string& Msg);
    static void ShowWindows(const std::string& title, const std::string& content);

private:
    static std::string highScoreKey(int index);
    static bool isScoreType(int index);
    static bool onKnownPlatform();
    static void debugLog(const std::string& text);
};

} // namespace glint
