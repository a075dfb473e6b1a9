// Timer service over the simulated event timer driver, on virtual time.
#include "core/event.h"

#include "board/board.h"
#include "board/sim/sim.h"

#include <gtest/gtest.h>

namespace {

int calls[16];
std::vector<int> order;
template <int N>
void cb()
{
    ++calls[N];
    order.push_back(N);
}

// A callback that stops its own slot and slot 5 while running.
void stop_self_and_5()
{
    ++calls[2];
    (void)stop_event(2);
    (void)stop_event(5);
}

class EventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        for (int& c : calls)
            c = 0;
        order.clear();
        ASSERT_EQ(open_event_device(), 0);
    }
    void run_ms(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            board_sleep_us(10000);
            poll_events();
        }
    }
};

TEST_F(EventTest, OpenClearsSlotsAndInitialisesTheDriver)
{
    EXPECT_EQ(event_record().state, 1);
    EXPECT_EQ(sim_event_inits(), 2u);  // requests 1 and 4
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(event_record().period[i], 0u);
        EXPECT_EQ(event_callback(i), nullptr);
        EXPECT_FALSE(event_repeat_mark(i));
    }
}

TEST_F(EventTest, PeriodsAreKeptInTenMillisecondTicks)
{
    struct Case {
        uint32_t ms, ticks;
    } cases[] = {{200, 20}, {251, 25}, {350, 35}, {3000, 300}, {60000, 6000}, {9, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(start_event(4, c.ms, 0, cb<4>), 0);
        EXPECT_EQ(event_record().period[4], c.ticks) << c.ms;
    }
}

TEST_F(EventTest, RepeatingSlotFiresEveryPeriodInSlotOrder)
{
    (void)start_event(7, 200, 0, cb<7>);
    (void)start_event(1, 200, 0, cb<1>);
    run_ms(1000);
    EXPECT_EQ(calls[1], 5);
    EXPECT_EQ(calls[7], 5);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], 1);  // same tick: slot 1 before slot 7
    EXPECT_EQ(order[1], 7);
}

TEST_F(EventTest, OneShotFiresOnceAndKeepsTheRepeatMark)
{
    (void)start_event(6, 1000, 1, cb<6>);
    EXPECT_FALSE(event_repeat_mark(6));
    run_ms(5000);
    EXPECT_EQ(calls[6], 1);

    // A one-shot start after a repeating one leaves the mark as it was.
    (void)start_event(6, 300, 0, cb<6>);
    (void)start_event(6, 1000, 1, cb<6>);
    EXPECT_TRUE(event_repeat_mark(6));
}

TEST_F(EventTest, RestartReplacesPeriodAndCallback)
{
    (void)start_event(3, 200, 0, cb<3>);
    (void)start_event(3, 500, 0, cb<4>);
    run_ms(1000);
    EXPECT_EQ(calls[3], 0);
    EXPECT_EQ(calls[4], 2);
}

TEST_F(EventTest, StopEndsTheSlotAndClearsItsMark)
{
    (void)start_event(1, 100, 0, cb<1>);
    run_ms(300);
    (void)stop_event(1);
    EXPECT_FALSE(event_repeat_mark(1));
    run_ms(1000);
    EXPECT_EQ(calls[1], 3);
}

TEST_F(EventTest, CallbackStoppingSlotsDuringAPass)
{
    (void)start_event(2, 100, 0, stop_self_and_5);
    (void)start_event(5, 100, 0, cb<5>);
    run_ms(100);
    EXPECT_EQ(calls[2], 1);
    EXPECT_EQ(calls[5], 0);  // stopped before its turn in the same pass
    run_ms(500);
    EXPECT_EQ(calls[2], 1);
}

TEST_F(EventTest, IdsFromSixteenAreRefused)
{
    (void)start_event(15, 100, 0, cb<15>);
    testing::internal::CaptureStderr();
    EXPECT_EQ(start_event(16, 100, 0, cb<1>), -1);
    EXPECT_EQ(stop_event(16), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Maximum events reached.\nMaximum events reached.\n");
    run_ms(100);
    EXPECT_EQ(calls[15], 1);
    EXPECT_EQ(calls[1], 0);
}

TEST_F(EventTest, StopAllKeepsSlotsTenElevenAndTwelve)
{
    for (int i : {0, 1, 10, 11, 12, 14})
        (void)start_event(i, 100, 0,
                          i == 0        ? cb<0>
                              : i == 1  ? cb<1>
                              : i == 10 ? cb<10>
                              : i == 11 ? cb<11>
                              : i == 12 ? cb<12>
                                        : cb<14>);
    EXPECT_EQ(stop_all_events(), 0);
    run_ms(300);
    EXPECT_EQ(calls[0], 0);
    EXPECT_EQ(calls[1], 0);
    EXPECT_EQ(calls[14], 0);
    EXPECT_EQ(calls[10], 3);
    EXPECT_EQ(calls[11], 3);
    EXPECT_EQ(calls[12], 3);
    // Marks survive, so that restore_events can bring the slots back.
    EXPECT_TRUE(event_repeat_mark(0));
    EXPECT_TRUE(event_repeat_mark(14));
}

TEST_F(EventTest, SaveStopAllRestoreAroundAPicture)
{
    (void)start_event(0, 3000, 0, cb<0>);
    (void)start_event(3, 200, 0, cb<3>);
    (void)start_event(5, 60000, 0, cb<5>);
    (void)start_event(6, 1000, 1, cb<6>);  // one-shot: not saved
    save_events();
    EXPECT_EQ(event_backup().period[3], 200u);  // milliseconds in the backup
    EXPECT_EQ(event_backup().period[0], 3000u);
    (void)stop_all_events();
    (void)start_event(10, 3000, 0, cb<10>);  // the picture's own slot
    (void)start_event(3, 500, 0, cb<4>);  // slot 3 restarted in between
    (void)stop_event(5);  // slot 5 stopped in between

    (void)stop_event(10);
    restore_events();
    EXPECT_EQ(event_callback(3), &cb<3>);  // from the backup
    EXPECT_EQ(event_record().period[3], 20u);
    EXPECT_FALSE(sim_event_slot_running(5));  // its mark is gone
    EXPECT_TRUE(sim_event_slot_running(0));
    EXPECT_FALSE(sim_event_slot_running(10));  // never saved nor restored
    run_ms(400);
    EXPECT_EQ(calls[3], 2);
    EXPECT_EQ(calls[4], 0);
}

TEST_F(EventTest, RestoreStartsOnlySlotsTheSaveHeld)
{
    (void)start_event(1, 200, 0, cb<1>);
    save_events();
    (void)stop_all_events();
    (void)start_event(9, 1000, 0, cb<9>);  // first started after the save
    restore_events();
    // Slot 9 keeps running with its own values, not a period of 0 and no
    // callback out of an empty backup.
    EXPECT_EQ(event_callback(9), &cb<9>);
    EXPECT_EQ(event_record().period[9], 100u);
    run_ms(1000);
    EXPECT_EQ(calls[9], 1);
    EXPECT_EQ(calls[1], 5);
}

TEST_F(EventTest, EmptyCallbackIsNeverCalled)
{
    (void)start_event(8, 100, 0, nullptr);
    run_ms(300);  // would crash on a call through a null callback
    EXPECT_TRUE(sim_event_slot_running(8));
}

TEST(EventDevice, MissingDeviceLeavesTheServiceWithoutCallbacks)
{
    sim_reset();
    sim_set_virtual_time(true);
    sim_fault_open("/dev/qordaevent", true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(open_event_device(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error opening qordaevent device.\n");
    calls[1] = 0;
    (void)start_event(1, 10, 0, cb<1>);
    for (int i = 0; i < 10; ++i) {
        board_sleep_us(10000);
        poll_events();
    }
    EXPECT_EQ(calls[1], 0);
}

}  // namespace
