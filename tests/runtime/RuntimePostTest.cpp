#include "runtime/Runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

using namespace glint;

namespace {

// Notes the frame it is updated in, to see where posts run in the frame.
class FrameNote : public Component {
public:
    explicit FrameNote(std::vector<std::string>& journal) : journal_(journal) {}
    void start() override { journal_.push_back("start"); }
    void update() override { journal_.push_back("update"); }

private:
    std::vector<std::string>& journal_;
};

} // namespace

TEST(RuntimePost, PostsFromManyThreadsRunFirstInTheNextFrameEachOnceInOrderPerThread) {
    Runtime rt;
    std::atomic<int> wakeUps{0};
    rt.setWakeUp([&] { ++wakeUps; });
    constexpr int THREADS = 4;
    constexpr int EACH = 250;
    std::vector<std::vector<int>> seen(THREADS);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < THREADS; ++t)
            threads.emplace_back([&rt, &seen, t] {
                for (int i = 0; i < EACH; ++i)
                    rt.post([&seen, t, i] { seen[t].push_back(i); });
            });
    }
    EXPECT_EQ(wakeUps.load(), THREADS * EACH);
    EXPECT_EQ(rt.pendingPosts(), static_cast<std::size_t>(THREADS * EACH));
    EXPECT_EQ(rt.nextDueIn(), 0);
    rt.step();
    for (const auto& list : seen) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(EACH));
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    }
    EXPECT_EQ(rt.pendingPosts(), 0u);
}

TEST(RuntimePost, APostRunsBeforeTheFramesComponentsAndWhatItMakesTakesPartInThatFrame) {
    Runtime rt;
    std::vector<std::string> journal;
    rt.post([&] {
        journal.push_back("post");
        rt.create("made").add<FrameNote>(journal);
        rt.post([&] { journal.push_back("posted from a post"); });
    });
    rt.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"post", "start", "update"}));
    rt.step();
    EXPECT_EQ(journal.back(), "update");
    EXPECT_EQ(journal[journal.size() - 2], "posted from a post");
}

TEST(RuntimePost, NoWakeUpAfterItIsCleared) {
    Runtime rt;
    int wakeUps = 0;
    rt.setWakeUp([&] { ++wakeUps; });
    rt.post([] {});
    rt.setWakeUp({});
    rt.post([] {});
    EXPECT_EQ(wakeUps, 1);
}

// Headless, a completion runs on the frame its delay falls due: not before, however soon the work is done,
// and that frame waits for work that is slow.
TEST(RuntimePost, HeadlessACompletionRunsOnTheFrameTheClockDecides) {
    Runtime rt;
    std::promise<void> quick;
    std::vector<float> quickDone;
    rt.runAsync([&] { quick.set_value(); }, [&] { quickDone.push_back(rt.time()); }, 0.5f);
    quick.get_future().wait(); // the work is over long before its frame
    std::latch release(1);
    std::vector<float> slowDone;
    rt.runAsync([&] { release.wait(); }, [&] { slowDone.push_back(rt.time()); }, 0.25f);
    EXPECT_EQ(rt.pendingPosts(), 2u);
    EXPECT_FLOAT_EQ(rt.nextDueIn(), 0.25f);
    rt.step(0.125f);
    EXPECT_FLOAT_EQ(rt.nextDueIn(), 0.125f);
    std::jthread releaser([&] { release.count_down(); }); // whenever it gets to it: the frame waits
    rt.step(0.125f);
    EXPECT_EQ(slowDone, (std::vector<float>{0.25f}));
    EXPECT_TRUE(quickDone.empty());
    rt.step(0.125f);
    rt.step(0.125f);
    EXPECT_EQ(quickDone, (std::vector<float>{0.5f}));
    EXPECT_EQ(rt.pendingPosts(), 0u);
    EXPECT_EQ(rt.nextDueIn(), std::numeric_limits<float>::infinity());
}

// In the window no frame waits: running work keeps nothing due, and once it finishes it wakes the loop and
// its completion runs on the next frame.
TEST(RuntimePost, InTheWindowACompletionRunsOnTheFirstFrameAfterItsWork) {
    Runtime rt({.waitForWork = false});
    std::promise<void> woken;
    std::atomic<bool> wokenOnce{false};
    rt.setWakeUp([&] {
        if (!wokenOnce.exchange(true))
            woken.set_value();
    });
    std::latch release(1);
    auto result = std::make_shared<int>(0);
    int delivered = 0;
    rt.runAsync(
        [&release, result] {
            release.wait();
            *result = 42;
        },
        [&, result] { delivered = *result; });
    rt.step();
    rt.step();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(rt.nextDueIn(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(rt.pendingPosts(), 1u);
    release.count_down();
    woken.get_future().wait();
    EXPECT_EQ(rt.nextDueIn(), 0);
    rt.step();
    EXPECT_EQ(delivered, 42);
}

TEST(RuntimePost, WorkThatThrowsIsLoggedAndItsCompletionStillRuns) {
    Runtime rt;
    rt.log().startCapture();
    rt.log().setSink(nullptr);
    bool done = false;
    rt.runAsync([] { throw std::runtime_error("disk on fire"); }, [&] { done = true; });
    rt.step();
    EXPECT_TRUE(done);
    rt.step(); // the log line was posted by the work's thread
    EXPECT_TRUE(rt.log().contains("disk on fire"));
}
