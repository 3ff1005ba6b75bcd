/*
 * Registers the statics of GameData and GameConfig with ProcessState while the program's static
 * objects are initialised, so a test source only has to include this header. The flag is an inline
 * variable, which makes the registration run once however many sources include it. The calls are
 * joined by &&, so they run from left to right, and a false result would stop those after it. A
 * static added to either class must be added to these lists too, or its value would carry over
 * from test to test.
 */
#pragma once

#include "data/GameConfig.h"
#include "data/GameData.h"
#include "support/ClosedPort.h"
#include "support/ProcessState.h"

namespace glint::test {

// The data layer's process-wide state, for ProcessState::reset: every static of GameData and GameConfig,
// a fresh in-memory store, and the service addresses on the tests' closed port.
inline const bool dataStaticsKept =
    ProcessState::keep(
        GameData::GameInterface, GameData::HIGHSCORE, GameData::SubmitHighScore, GameData::CanSubmitToServer,
        GameData::leaderboardID, GameData::HighscoreType, GameData::music, GameData::sound, GameData::Init,
        GameData::levelStarAry, GameData::levelScoreAry, GameData::HintArr, GameData::ScreenWidth,
        GameData::ScreeHeight, GameData::Step, GameData::IsDebug, GameData::Platform, GameData::more_url,
        GameData::develop_Name, GameData::TxtServiceHost, GameData::ImageServiceHost, GameData::image_Path,
        GameData::ConfigFilePath, GameData::ImagesFilePath, GameData::ServerHost, GameData::tujian_icon,
        GameData::tujian_appId, GameData::tuijian_Rate, GameData::Phone_UUID, GameData::PhoneRatio,
        GameData::canRequest, GameData::update_time_cha, GameData::update_time, GameData::appId,
        GameData::updateData, GameData::needUpdateOnline, GameData::updateVersion, GameData::GameVersion,
        GameData::InAdShow, GameData::IAd_Show, GameData::IAd_Unit, GameData::Phone_Name,
        GameData::UserEmails, GameData::showhelp, GameData::RateAppId, GameData::Rated, GameData::IAd_InterId,
        GameData::InterAd_rate, GameData::NetAvailable, GameData::activate_bool,
        GameData::local_config_version, GameData::web_config_version, GameData::earn_gem,
        GameData::flowtujian_icon, GameData::flowtui_appleId, GameData::check_sign, GameData::LogSign,
        GameData::DayTimes, GameData::EarnTimes) &&
    ProcessState::keep(GameConfig::BHOLD_OFF_Y, GameConfig::NBHOLD_OFF_Y, GameConfig::BLOCK_COLOURS,
                       GameConfig::Block_num, GameConfig::GemsNum, GameConfig::SignInGemNum,
                       GameConfig::GemChange) &&
    ProcessState::then([] {
        GameData::setStore(nullptr);
        // The three addresses are also in the kept list, so this has to follow their restoring for
        // the closed port to stand.
        GameData::ServerHost = GameData::TxtServiceHost = GameData::ImageServiceHost = ClosedPort::url();
    });

} // namespace glint::test
