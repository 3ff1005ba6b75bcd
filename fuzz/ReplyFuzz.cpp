// Feeds the game's handling of the server's replies with any bytes: the first byte picks the request
// (configuration, registration, upload), the rest is the reply body. Besides not crashing, a
// configuration reply must apply its items in order up to the first one that is missing or of another
// type, or a text past the game's bound, and nothing after it, and end with the completion event only
// when every item read was sound.
#include "data/GameConfig.h"
#include "data/GameData.h"
#include "data/MemoryPrefStore.h"
#include "display/UpdateEvent.h"
#include "platform/AndroidInterface.h"
#include "runtime/Runtime.h"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace glint;
using json = nlohmann::json;

namespace {

class Events : public Component {
public:
    void onUpdate(const EventObject&) { ++count; }
    int count = 0;
};

struct Game {
    Runtime runtime;
    AndroidInterface* bridge = nullptr;
    Events* events = nullptr;
    Game() {
        runtime.log().setSink(nullptr);
        GameData::IsDebug = true; // no phone to reach
        bridge = &runtime.create("AndroidManager").add<AndroidInterface>();
        GameData::GameInterface = bridge;
        events = &runtime.create("controller").add<Events>();
        bridge->addEventListener(PhoneInterface::EVENT_UPDATE_COMPLETE,
                                 Listener::of(events, &Events::onUpdate));
    }
    void reset() {
        GameData::setStore(std::make_unique<MemoryPrefStore>());
        GameData::InitAry();
        GameConfig::init();
        GameData::InitGameData(0);
        events->count = 0;
    }
};

bool isInt(const json& data, const char* name) {
    const auto it = data.find(name);
    if (it == data.end() || !it->is_number_integer())
        return false;
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>() <= INT_MAX;
    const auto v = it->get<std::int64_t>();
    return v >= INT_MIN && v <= INT_MAX;
}
// A text the game takes: a string of bounded length.
bool isString(const json& data, const char* name) {
    const auto it = data.find(name);
    return it != data.end() && it->is_string() &&
           it->get_ref<const std::string&>().size() <= PhoneInterface::LONGEST_TEXT;
}
// An item read only when the text names it is there when the text names it and the reply holds it.
bool named(const std::string& body, const json& data, const char* name) {
    return body.find(name) != std::string::npos && data.contains(name);
}

// The items of a type 1 configuration reply, in the order they are read, with whether each is sound and
// whether the saved data still holds its starting value.
struct Item {
    std::function<bool(const json&)> sound;
    std::function<bool()> untouched;
};
const std::vector<Item>& configurationItems() {
    static const std::vector<Item> items = {
        {[](const json& d) { return isInt(d, "updateVer"); }, [] { return GameData::updateVersion == 0; }},
        {[](const json& d) { return isInt(d, "Submit_Cha"); }, [] { return GameData::update_time_cha == 1; }},
        {[](const json& d) { return isInt(d, "InAdShow"); }, [] { return GameData::InAdShow == 0; }},
        {[](const json& d) { return isInt(d, "TuiRate"); }, [] { return GameData::tuijian_Rate == 0; }},
        {[](const json& d) { return isString(d, "TuiIcon"); }, [] { return GameData::tujian_icon.empty(); }},
        {[](const json& d) { return isString(d, "TuiAppId"); },
         [] { return GameData::tujian_appId.empty(); }},
        {[](const json& d) { return isInt(d, "IAd_Show"); }, [] { return GameData::IAd_Show == 0; }},
        {[](const json& d) {
             return isString(d, "IAd_Unit") || (d.contains("IAd_Unit") && d["IAd_Unit"].is_null());
         },
         [] { return GameData::IAd_Unit.empty(); }},
        {[](const json& d) { return isString(d, "FlowTuiIcon"); },
         [] { return GameData::flowtujian_icon.empty(); }},
        {[](const json& d) { return isString(d, "FlowTuiAppleId"); },
         [] { return GameData::flowtui_appleId.empty(); }},
    };
    return items;
}

void checkConfiguration(const std::string& body, int events) {
    const json data = json::parse(body, nullptr, false);
    const auto& items = configurationItems();
    // The items are read in a type 1 reply only; none from the first bad one on may be applied.
    std::size_t firstBad = 0;
    bool complete =
        body.empty() && GameData::IsDebug; // an empty reply ends with an error event in debug mode
    if (data.is_object() && isString(data, "state") &&
        (!named(body, data, "CongfigVersion") || isInt(data, "CongfigVersion"))) {
        const std::string state = data["state"].get<std::string>();
        if (state == "success" && isInt(data, "type")) {
            complete = true;
            if (data["type"].get<std::int64_t>() == 1) {
                if (!named(body, data, "iosid") || isString(data, "iosid"))
                    while (firstBad < items.size() && items[firstBad].sound(data))
                        ++firstBad;
                complete = firstBad == items.size();
            }
        } else if (state == "error") {
            complete = isInt(data, "error_type");
        }
    }
    if ((events == 1) != complete)
        std::abort(); // the completion event came when it should not, or did not come
    for (std::size_t i = firstBad; i < items.size(); ++i)
        if (!items[i].untouched())
            std::abort(); // an item from the first bad one on was applied
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static Game game;
    if (size == 0)
        return 0;
    game.reset();
    const std::string body(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const HttpClient::Reply reply{.error = "", .progress = 1, .status = 200, .body = body};
    switch (bytes[0] % 3) {
    case 0:
        game.bridge->configurationReply(reply);
        checkConfiguration(body, game.events->count);
        break;
    case 1:
        game.bridge->registrationReply(reply);
        break;
    default:
        game.bridge->uploadReply(reply);
        break;
    }
    game.runtime.step();
    return 0;
}
