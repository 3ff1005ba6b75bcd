// Feeds glintfall-server's form parsing and request handling with any bytes as a post body, against an
// in-memory store: every body gets a JSON object with "state", and nothing crashes. The same bytes, as the
// log writes them, hold nothing but printable ASCII.
#include "server/FormParser.h"
#include "server/PrintableText.h"
#include "server/SqliteStore.h"
#include "server/SyncService.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace glint::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static SqliteStore store(":memory:");
    static SyncService service(store);
    const std::string_view body(reinterpret_cast<const char*>(bytes), size);

    std::string error;
    const std::optional<FormFields> fields = FormParser::parse(body, error);
    if (fields && fields->size() > FormParser::MAX_FIELDS)
        std::abort();
    if (!fields && error.empty())
        std::abort();

    const SyncService::Reply reply = service.handle(body);
    const nlohmann::json parsed = nlohmann::json::parse(reply.body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("state") || !parsed["state"].is_string())
        std::abort();
    if (!fields && reply.status != 400)
        std::abort(); // a malformed form is refused as one

    for (const char c : PrintableText::escape(body))
        if (c < 0x20 || c > 0x7e)
            std::abort();
    return 0;
}
