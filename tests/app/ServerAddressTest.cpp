#include "app/PageFixture.h"
#include "platform/HttpClient.h"
#include "platform/PhoneInterface.h"
#include "support/ClosedPort.h"

using namespace glint;

namespace {

struct ServerAddress : PageFixture {};

} // namespace

// The README has developers run glintfall-server on 127.0.0.1:7538, the game's own default. A fixture's
// game posts to a port that the test program holds closed instead, so a server there (one that never
// answers, say) can neither slow nor fail a test, and no test depends on one being absent.
TEST_F(ServerAddress, TheFixturesGamePostsToAPortTheTestsHoldClosed) {
    build();
    const std::string closed = "http://127.0.0.1:" + std::to_string(test::ClosedPort::number());
    EXPECT_NE(PhoneInterface::requestAddress(),
              "http://127.0.0.1:" + std::to_string(PhoneInterface::SERVER_PORT));
    EXPECT_EQ(PhoneInterface::requestAddress(), closed);
    for (const std::string* host :
         {&GameData::ServerHost, &GameData::TxtServiceHost, &GameData::ImageServiceHost})
        EXPECT_EQ(*host, closed + "/");

    // Refused at once: the registration the controller sends 0.3 s after start-up is over within a second,
    // where a silent server would hold it for its 10 s time-out.
    run(0.35f);
    HttpClient& client = HttpClient::of(rt);
    client.settle(1);
    rt.step(DT);
    EXPECT_FALSE(client.busy());

    HttpClient::Reply reply;
    bool answered = false;
    client.post(rt.root(), PhoneInterface::requestAddress(), {{"a", "1"}}, HttpClient::JSON_LIMIT,
                [&](const HttpClient::Reply& r) {
                    reply = r;
                    answered = true;
                });
    client.settle(1);
    rt.step(DT);
    ASSERT_TRUE(answered);
    EXPECT_NE(reply.error, "");
    EXPECT_EQ(reply.status, 0) << "no server answered";
}
