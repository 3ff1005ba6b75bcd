/*
 * Holds the game's shared state and moves it between memory, the preference store and the platform
 * bridge. InitAry sizes the score tables, InitGameData then copies the stored settings into the
 * statics, and the save methods write single values back through store(). Score calls first pass
 * isScoreType, so they do nothing before InitAry. Calls to the bridge are skipped while
 * GameInterface is empty. Nothing here locks, so all of it belongs to one thread.
 */
#include "data/GameData.h"

#include "data/MemoryPrefStore.h"
#include "runtime/Runtime.h"

#include <algorithm>

namespace glint {

namespace {

// The slot is made on first use, so store() works before setStore has been called and does not
// depend on the order in which statics of other files are built.
std::unique_ptr<PrefStore>& storeSlot() {
    static std::unique_ptr<PrefStore> store = std::make_unique<MemoryPrefStore>();
    return store;
}

// A uniform integer from 0 to 9. Adverts and gifts are not rules of the board: drawing for them must not
// change the jewels that a seed deals.
int randomTenth() {
    Runtime* runtime = Runtime::current();
    // Without a run time the draw is 0, which gives the lower sign-in gem number and passes any
    // interstitial rate above 0.
    return runtime ? runtime->visualRandom().range(0, 10) : 0;
}

} // namespace

Ref<PlatformBridge> GameData::GameInterface;
std::vector<int> GameData::HIGHSCORE;
std::vector<int> GameData::SubmitHighScore;
std::vector<bool> GameData::CanSubmitToServer;
std::vector<std::string> GameData::leaderboardID;
std::vector<int> GameData::HighscoreType;
bool GameData::music = true;
bool GameData::sound = true;
bool GameData::Init = false;
std::vector<int> GameData::levelStarAry;
std::vector<int> GameData::levelScoreAry;
std::vector<int> GameData::HintArr;
int GameData::ScreenWidth = 0;
int GameData::ScreeHeight = 0;
float GameData::Step = 10.0f;
bool GameData::IsDebug = false;
int GameData::Platform = GameConfig::ANDROID;
std::string GameData::more_url = "https://glintfall.example/games/";
std::string GameData::develop_Name = "Glintfall";
std::string GameData::TxtServiceHost = "http://127.0.0.1/";
std::string GameData::ImageServiceHost = "http://127.0.0.1/";
std::string GameData::image_Path = "images/icon/";
std::string GameData::ConfigFilePath = "GameConfig/Plumwick/";
std::string GameData::ImagesFilePath = "GameImages/Plumwick/";
std::string GameData::ServerHost = "http://127.0.0.1/";
std::string GameData::feedback_url = "mailto:feedback@glintfall.example";
std::string GameData::app_page_url = "https://glintfall.example/apps/{id}";
std::string GameData::tujian_icon;
std::string GameData::tujian_appId;
int GameData::tuijian_Rate = 0;
std::string GameData::Phone_UUID;
std::string GameData::PhoneRatio;
bool GameData::canRequest = true;
int GameData::update_time_cha = 1;
int GameData::update_time = 0;
int GameData::appId = 22;
bool GameData::updateData = false;
bool GameData::needUpdateOnline = true;
int GameData::updateVersion = 0;
float GameData::GameVersion = 1.01f;
int GameData::InAdShow = 0;
int GameData::IAd_Show = 0;
std::string GameData::IAd_Unit;
std::string GameData::Phone_Name;
std::string GameData::UserEmails;
int GameData::showhelp = 0;
std::string GameData::RateAppId;
int GameData::Rated = 0;
std::string GameData::IAd_InterId;
// The same default is repeated as the fallback in InitGameData, which overwrites this value, so
// the two must change together.
int GameData::InterAd_rate = 5;
int GameData::NetAvailable = 0;
int GameData::activate_bool = 0;
int GameData::local_config_version = 0;
int GameData::web_config_version = 1;
int GameData::earn_gem = 0;
std::string GameData::flowtujian_icon;
std::string GameData::flowtui_appleId;
bool GameData::check_sign = true;
bool GameData::LogSign = true;
int GameData::DayTimes = 20000;
int GameData::EarnTimes = 20000;

PrefStore& GameData::store() {
    return *storeSlot();
}

// A null store is replaced by an empty in-memory one, so the slot is never left empty. The old
// store is destroyed and its values are not copied over: references obtained from store() end
// here, and settings read earlier stay as they were until InitGameData reads again.
void GameData::setStore(std::unique_ptr<PrefStore> store) {
    storeSlot() = store ? std::move(store) : std::make_unique<MemoryPrefStore>();
}

void GameData::InitAry() {
    // Platform and IsDebug must be set before this call. Android outside debug starts with the
    // network taken as down; the other cases start with 1.
    NetAvailable = (Platform != GameConfig::ANDROID || IsDebug) ? 1 : 0;
    HighscoreType = {1};
    // These three tables share the length LeaderNum. isScoreType tests only HIGHSCORE and
    // HighscoreType, so an index it accepts fits the others only while the lengths agree.
    HIGHSCORE.assign(LeaderNum, 0);
    SubmitHighScore.assign(LeaderNum, 0);
    CanSubmitToServer.assign(LeaderNum, false);
    leaderboardID = {"com.veskMobile.Glintfall_board1"};
}

void GameData::InitGameData(int times) {
    Runtime* runtime = Runtime::current();
    ScreenWidth = runtime ? runtime->screenWidth() : 0;
    ScreeHeight = runtime ? runtime->screenHeight() : 0;
    // Built before the fallback below, so an unknown screen is reported as "0x0" while the size in
    // use becomes 480 by 800.
    PhoneRatio = std::to_string(ScreenWidth) + "x" + std::to_string(ScreeHeight);
    if (ScreenWidth == 0 || ScreeHeight == 0) {
        ScreenWidth = 480;
        ScreeHeight = 800;
    }
    // ReadIntPrefs takes a stored 0 or a negative number as absent. That makes no difference where
    // the default is 0, but for defaults such as 1 or 5 a stored 0 comes back as the default.
    local_config_version = ReadIntPrefs("local_config_version", 0);
    web_config_version = ReadIntPrefs("web_config_version", 1);
    activate_bool = ReadIntPrefs("activate", 0);
    // Draws 5 to 9 give 3 and draws 0 to 4 give 2, so each has an even chance.
    GameConfig::SignInGemNum = randomTenth() > 4 ? 3 : 2;
    earn_gem = ReadIntPrefs("earn_gem", 0);
    if (IsDebug) {
        earn_gem = 1;
    }
    InterAd_rate = ReadIntPrefs("InterAd_rate", 5);
    showhelp = ReadIntPrefs("showhelp", 0);
    GameConfig::GemsNum = ReadIntPrefs("GemNum", 0);
    // A name already set before this call wins over the stored one; the same goes for UserEmails
    // below.
    if (Phone_Name.empty()) {
        Phone_Name = ReadStringPrefs("PhoneName", "");
    }
    if (UserEmails.empty()) {
        UserEmails = ReadStringPrefs("UserEmails", "");
    }
    updateVersion = ReadIntPrefs("updateVersion", 0);
    update_time_cha = ReadIntPrefs("updateTimeCha", 1);
    Rated = ReadIntPrefs("Rated", 0);
    InAdShow = ReadIntPrefs("InAdShow", 0);
    IAd_Show = ReadIntPrefs("IAdShow", 0);
    IAd_Unit = ReadStringPrefs("IAdUnit", "");
    RateAppId = ReadStringPrefs("RateAppId", "");
    tujian_icon = ReadStringPrefs("tujian_icon", "");
    tujian_appId = ReadStringPrefs("tujian_appId", "");
    flowtujian_icon = ReadStringPrefs("flowtujian_icon", "");
    flowtui_appleId = ReadStringPrefs("flowtui_appleId", "");
    tuijian_Rate = ReadIntPrefs("tuijian_Rate", 0);
    // The store holds "off" flags because ReadIntPrefs cannot tell a stored 0 from a missing key.
    // With nothing stored the flag reads 0 and the music is on; only a 1 turns it off.
    music = ReadIntPrefs(MUSIC_OFF_KEY, 0) != 1;
    sound = ReadIntPrefs(SOUND_OFF_KEY, 0) != 1;
    if (check_sign) {
        CheckSignIn(times);
    }
}

void GameData::SaveIntPrefs(const std::string& Key, int Value) {
    store().setInt(Key, Value);
}

int GameData::ReadIntPrefs(const std::string& key, int defaultValue) {
    const int stored = store().getInt(key);
    return stored > 0 ? stored : defaultValue;
}

void GameData::SaveStringPrefs(const std::string& Key, const std::string& Value) {
    store().setString(Key, Value);
}

// An empty string cannot be kept as a choice of its own: it reads back as the default.
std::string GameData::ReadStringPrefs(const std::string& key, const std::string& defaultValue) {
    std::string stored = store().getString(key);
    return stored.empty() ? defaultValue : stored;
}

int GameData::getHighScore(int index) {
    if (!isScoreType(index)) {
        return 0;
    }
    const std::string key = highScoreKey(index);
    // A score type whose HighscoreType is 0 never looks at the store, so its best is the one in
    // memory.
    const int stored = HighscoreType[index] != 0 ? store().getInt(key) : 0;
    // The larger of the two wins. With 300 in memory and 500 stored the result is 500; with 700 in
    // memory it stays 700, and the store is not changed by this call.
    if (HIGHSCORE[index] < stored) {
        HIGHSCORE[index] = stored;
        SaveIntPrefs(key, stored);
    }
    return HIGHSCORE[index];
}

void GameData::saveHighSore(int index, bool submit) {
    if (!isScoreType(index)) {
        return;
    }
    // getHighScore merges in the stored best first, so a lower value in memory cannot overwrite a
    // higher one in the store.
    SaveIntPrefs(highScoreKey(index), getHighScore(index));
    if (submit && GameInterface && onKnownPlatform()) {
        GameInterface->SubmitScoreAuto(index, getHighScore(index));
    }
}

void GameData::saveHighSore(int index, int tempHigh, bool submit) {
    if (!isScoreType(index)) {
        return;
    }
    // The comparison is with the merged best, not just the one in memory. With a best of 500, a
    // tempHigh of 450 stores nothing, yet with submit the 500 is still handed over.
    if (getHighScore(index) < tempHigh) {
        HIGHSCORE[index] = tempHigh;
        SaveIntPrefs(highScoreKey(index), tempHigh);
    }
    if (submit && GameInterface) {
        GameInterface->SubmitScoreAuto(index, getHighScore(index));
    }
}

// GemChange is only ever raised here: passing false leaves an earlier true standing, so a pending
// change is not forgotten. SaveDataToServer clears it. The gem number is stored in either case.
void GameData::SaveGemNum(bool change) {
    if (!GameConfig::GemChange) {
        GameConfig::GemChange = change;
    }
    SaveIntPrefs("GemNum", GameConfig::GemsNum);
}

void GameData::SaveSoundChoices() {
    SaveIntPrefs(MUSIC_OFF_KEY, music ? 0 : 1);
    SaveIntPrefs(SOUND_OFF_KEY, sound ? 0 : 1);
}

// The stamp is stored only when a period begins, so repeated checks do not push the next one back.
// With 100000 stored and DayTimes 20000, 119999 changes nothing and 120000 begins a new period.
// LogSign turns false to mark that.
void GameData::CheckSignIn(int now) {
    const int last = ReadIntPrefs("LastTimes", 0);
    if (now - last >= DayTimes) {
        SaveIntPrefs("LastTimes", now);
        LogSign = false;
    }
}

// Levels count from 1. Level 0, a level past the end and an empty table all give 0.
int GameData::getScoreOflevel(int lev) {
    return lev >= 1 && lev <= static_cast<int>(levelScoreAry.size()) ? levelScoreAry[lev - 1] : 0;
}

int GameData::getStarOfLevel(int lev) {
    return lev >= 1 && lev <= static_cast<int>(levelStarAry.size()) ? levelStarAry[lev - 1] : 0;
}

void GameData::SaveLevelStar(int /*lev*/, int /*strNum*/) {}
void GameData::saveLevelScore(int /*lev*/, int /*sco*/) {}
void GameData::SaveLeveStarAndScore(int /*lev*/, int /*strNum*/, int /*sco*/) {}
void GameData::LoadGameData(int /*index*/, const std::string& /*Type*/, const std::string& /*Data*/) {}

void GameData::RequestSceneData() {
    debugLog("RequestSceneData");
    // A registered device skips the request and keeps needUpdateOnline as it was.
    if (activate_bool == 0) {
        if (GameInterface && onKnownPlatform()) {
            GameInterface->RequestGameData();
        }
        needUpdateOnline = false;
    }
    if (GameInterface && Platform == GameConfig::ANDROID) {
        GameInterface->GetNetWorkState();
    }
}

void GameData::SaveDataToServer() {
    // The guard keeps the index off an empty CanSubmitToServer when InitAry has not run.
    if (isScoreType(scoreMode_Index)) {
        CanSubmitToServer[scoreMode_Index] = false;
    }
    GameConfig::GemChange = false;
    if (GameInterface) {
        GameInterface->SaveLeveStarAndScore(getHighScore(scoreMode_Index), "1", "1");
    }
}

void GameData::ShowLeaderBoard() {
    if (GameInterface && onKnownPlatform()) {
        GameInterface->ShowLeaderBoard();
    }
}

void GameData::ShowMoreGame() {
    if (GameInterface && onKnownPlatform()) {
        GameInterface->ShowMoreGame();
    }
}

void GameData::HideAd() {
    debugLog("HideAd");
    if (GameInterface && onKnownPlatform()) {
        GameInterface->HideAd();
    }
}

void GameData::ShowAd() {
    debugLog("ShowAd");
    if (GameInterface && onKnownPlatform()) {
        GameInterface->ShowAd();
    }
}

void GameData::ShowInterstitial() {
    if (!GameInterface) {
        return;
    }
    // Android passes each request on without a draw. On iPhone a rate of 5 lets draws 0 to 4
    // through, half of the requests; 10 or more lets all through and 0 or less none.
    if (Platform == GameConfig::ANDROID || (Platform == GameConfig::IPHONE && randomTenth() < InterAd_rate)) {
        GameInterface->ShowInterstitial();
    }
}

bool GameData::isPlayerName(std::string_view name) {
    // The length is counted in bytes. "Jo" is too short, and "Ann Lee" fails on the space.
    return name.size() >= SHORTEST_NAME && name.size() <= LONGEST_NAME &&
           std::all_of(name.begin(), name.end(), [](char c) {
               // The ranges are spelled out because std::isalnum depends on the locale and is
               // undefined for negative char values. Bytes of non-ASCII letters fail here.
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

std::string GameData::playerName() {
    // The stored text is tested again, so one that breaks the rule counts as no name chosen.
    std::string name = store().getString(PLAYER_NAME_KEY);
    return isPlayerName(name) ? name : std::string();
}

bool GameData::savePlayerName(const std::string& name) {
    if (!isPlayerName(name)) {
        return false;
    }
    SaveStringPrefs(PLAYER_NAME_KEY, name);
    return true;
}

void GameData::saveFinishedGame(int score, int level, const DateTime& played) {
    store().addGame({score, level, played});
}

void GameData::TostMessage(const std::string& Msg) {
    // The iPhone bridge has no toast.
    if (GameInterface && Platform == GameConfig::ANDROID) {
        GameInterface->TostMessage(Msg);
    }
}

void GameData::ShowWindows(const std::string& title, const std::string& content) {
    if (GameInterface && onKnownPlatform()) {
        GameInterface->ShowWindows(title, content);
    }
}

// The key is part of the saved data, "HIGHSCORES_0" for index 0. A changed spelling would leave
// the scores already stored unread.
std::string GameData::highScoreKey(int index) {
    return "HIGHSCORES_" + std::to_string(index);
}

// Both lengths are tested because getHighScore indexes both tables; before InitAry they are empty
// and every index is refused.
bool GameData::isScoreType(int index) {
    return index >= 0 && index < static_cast<int>(HIGHSCORE.size()) &&
           index < static_cast<int>(HighscoreType.size());
}

bool GameData::onKnownPlatform() {
    return Platform == GameConfig::ANDROID || Platform == GameConfig::IPHONE;
}

void GameData::debugLog(const std::string& text) {
    Runtime* runtime = Runtime::current();
    if (IsDebug && runtime) {
        runtime->log().info(text);
    }
}

} // namespace glint
