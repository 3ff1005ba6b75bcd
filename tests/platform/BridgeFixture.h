#pragma once

#include "app/GameStatics.h"
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "data/PrefStore.h"
#include "display/UpdateEvent.h"
#include "platform/AndroidInterface.h"
#include "platform/DesktopActivity.h"
#include "platform/HttpClient.h"
#include "platform/IphoneInterface.h"
#include "runtime/Runtime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace glint::test {

// Hears the end of the online update, as the controller does.
class UpdateListener : public Component {
public:
    void onUpdate(const EventObject& event) {
        if (const UpdateEvent* update = event.dataAs<UpdateEvent>())
            events.push_back(*update);
    }
    std::vector<UpdateEvent> events;
};

// Runs of the game on one device: each run has its own run time and bridge and starts the saved data from
// the preference store in data/game (a real one), as the controller does at start-up. The process-wide state
// starts as a fresh test program has it, and is set back at the end.
class BridgeFixture : public ::testing::Test {
protected:
    BridgeFixture() {
        ProcessState::reset();
        GameData::Phone_UUID = "phone-1";
    }
    ~BridgeFixture() override {
        endRun();
        ProcessState::reset();
    }

    struct Run {
        Runtime runtime;
        PhoneInterface* bridge = nullptr;
        UpdateListener* listener = nullptr;
    };

    // A new start of the game: the saved data as the store holds it, and a fresh bridge of the platform.
    Run& startRun() {
        endRun();
        run_ = std::make_unique<Run>();
        Runtime& rt = run_->runtime;
        GameData::setStore(PrefStore::open(data / "game", rt.log(), rt.now()));
        GameData::Phone_Name.clear();
        GameData::UserEmails.clear();
        GameData::needUpdateOnline = true;
        GameConfig::GemChange = false;
        GameData::InitAry();
        GameConfig::init();
        if (GameData::Platform == GameConfig::IPHONE)
            run_->bridge = &rt.create("IphoneBridge").add<IphoneInterface>();
        else
            run_->bridge = &rt.create("AndroidBridge").add<AndroidInterface>();
        GameData::GameInterface = run_->bridge;
        run_->bridge->init();
        GameData::InitGameData(0);
        run_->listener = &rt.create("controller").add<UpdateListener>();
        return *run_;
    }
    // The run ends, and its client closes its connections.
    void endRun() {
        GameData::GameInterface.reset();
        run_.reset();
    }
    Runtime& rt() { return run_->runtime; }
    PhoneInterface& bridge() { return *run_->bridge; }
    AndroidInterface& android() { return dynamic_cast<AndroidInterface&>(*run_->bridge); }
    IphoneInterface& iphone() { return dynamic_cast<IphoneInterface&>(*run_->bridge); }
    const std::vector<UpdateEvent>& events() { return run_->listener->events; }

    // The game is removed with its saved data and installed again.
    void reinstall() { std::filesystem::remove_all(data / "game"); }

    // The controller's poll 0.3 s after start-up: register, or fetch the configuration.
    void checkServiceData() {
        GameData::RequestSceneData();
        if (GameData::needUpdateOnline)
            requestConfiguration();
    }
    void requestConfiguration() {
        bridge().addEventListener(PhoneInterface::EVENT_UPDATE_COMPLETE,
                                  Listener::of(run_->listener, &UpdateListener::onUpdate));
        bridge().UpdateOnlineConfig();
    }

    // Steps frames until no transfer is open and no answer is on its way, waiting on the network between
    // frames; false when that takes longer than 20 s.
    bool settle() {
        HttpClient& client = HttpClient::of(rt());
        for (int i = 0; i < 400; ++i) {
            rt().step();
            if (!client.busy() && rt().pendingPosts() == 0)
                return true;
            client.wait(0.05);
        }
        return false;
    }

    std::vector<DesktopActivity::Command> commands() { return DesktopActivity::running(rt()).commands(); }
    int storedInt(const std::string& key) { return GameData::store().getInt(key); }
    std::string storedString(const std::string& key) { return GameData::store().getString(key); }

    TempDir data;

private:
    std::unique_ptr<Run> run_;
};

// Runs `glintfall-server config set KEY VALUE` on a database.
inline void serverConfig(const std::string& db, const std::string& key, const std::string& value) {
    const std::string command = std::string(GLINT_BINARY_DIR "/src/server/glintfall-server config set ") +
                                key + " '" + value + "' --db " + db + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace glint::test
