// The LCD layer against the simulated panel: controller emulation, the
// changed-byte refresh, the mirror stream, the properties and the bars.
#include "display/lcd.h"

#include "board/board.h"
#include "board/sim/sim.h"
#include "board/sim/sim_lcd.h"
#include "display/guilib.h"
#include "display/lcd_bar.h"
#include "display/lcd_properties.h"
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr uint16_t CMD = LCD_MIRROR_COMMAND;

class Lcd : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        ASSERT_EQ(lcd_open(), 0);
        lcd_clear_buffers();
        // Bring the refresh counter to a known place: a full refresh is next
        // after at most 20 partial ones; step until one has gone by.
        for (int i = 0; i < 21; ++i) {
            sim_lcd_mirror_clear();
            lcd_refresh();
            if (sim_lcd_mirror().size() > 24)
                break;
        }
        sim_lcd_mirror_clear();
    }
    void TearDown() override { (void)lcd_close(); }

    static void address(int page, int column)
    {
        lcd_write_command(static_cast<uint8_t>(0xB0 + page));
        lcd_write_command(static_cast<uint8_t>(0x10 + column / 16));
        lcd_write_command(static_cast<uint8_t>(column % 16));
    }
    static std::vector<uint16_t> page_commands(int page)
    {
        return {static_cast<uint16_t>(CMD | (0xB0 + page)), CMD | 0x10, CMD | 0x00};
    }
};

TEST_F(Lcd, RefreshWithoutChangeSendsOnlyThePageCommands)
{
    lcd_refresh();
    std::vector<uint16_t> want;
    for (int p = 0; p < 8; ++p)
        for (uint16_t w : page_commands(p))
            want.push_back(w);
    EXPECT_EQ(sim_lcd_mirror(), want);
    EXPECT_EQ(sim_lcd_mirror_writes(), 1u);  // one write per refresh
}

TEST_F(Lcd, ChangedRunIsSentAfterOneAddress)
{
    address(3, 10);
    for (int c = 10; c <= 20; ++c)
        lcd_write_data(static_cast<uint8_t>(c));
    lcd_refresh();
    std::vector<uint16_t> want;
    for (int p = 0; p < 8; ++p) {
        for (uint16_t w : page_commands(p))
            want.push_back(w);
        if (p == 3) {
            want.insert(want.end(), {CMD | 0xB3, CMD | 0x10, CMD | 0x0A});
            for (int c = 10; c <= 20; ++c)
                want.push_back(static_cast<uint16_t>(c));
        }
    }
    EXPECT_EQ(sim_lcd_mirror(), want);
    // The panel holds what the shadow holds.
    EXPECT_EQ(sim_lcd_panel().ram, lcd_shadow());
    // The same bytes are not sent again.
    sim_lcd_mirror_clear();
    lcd_refresh();
    EXPECT_EQ(sim_lcd_mirror().size(), 24u);
}

// Only the bytes that differ from what the panel was last sent go out,
// wherever on the panel they were written and whatever was written in
// between; the refresh after them sends the page commands alone.
TEST_F(Lcd, OnlyBytesThatDifferFromThePanelAreSent)
{
    struct Write {
        int page, column;
        uint8_t byte;
    };
    struct Case {
        const char* what;
        std::vector<Write> writes;
        std::vector<std::vector<uint16_t>> sent_on_page;  // the words after each page's commands
    } cases[] = {
        {"the value it shows", {{2, 40, 0x00}}, {{}, {}, {}, {}, {}, {}, {}, {}}},
        {"changed and changed back", {{2, 40, 0x7E}, {2, 40, 0x00}}, {{}, {}, {}, {}, {}, {}, {}, {}}},
        {"the last column of page 0 and the first of page 7",
         {{0, 127, 0x11}, {7, 0, 0x22}},
         {{CMD | 0xB0, CMD | 0x17, CMD | 0x0F, 0x11},
          {},
          {},
          {},
          {},
          {},
          {},
          {CMD | 0xB7, CMD | 0x10, CMD | 0x00, 0x22}}},
        {"two runs of one page",
         {{5, 3, 0x01}, {5, 4, 0x02}, {5, 100, 0x03}},
         {{},
          {},
          {},
          {},
          {},
          {CMD | 0xB5, CMD | 0x10, CMD | 0x03, 0x01, 0x02, CMD | 0xB5, CMD | 0x16, CMD | 0x04, 0x03},
          {},
          {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lcd_clear_buffers();
        sim_lcd_mirror_clear();
        for (const Write& w : c.writes) {
            address(w.page, w.column);
            lcd_write_data(w.byte);
        }
        lcd_refresh();
        std::vector<uint16_t> want;
        for (int p = 0; p < 8; ++p) {
            for (uint16_t w : page_commands(p))
                want.push_back(w);
            want.insert(want.end(), c.sent_on_page[static_cast<size_t>(p)].begin(),
                        c.sent_on_page[static_cast<size_t>(p)].end());
        }
        EXPECT_EQ(sim_lcd_mirror(), want);
        sim_lcd_mirror_clear();
        lcd_refresh();
        EXPECT_EQ(sim_lcd_mirror().size(), 24u);
    }
}

// A run of changed bytes goes with one address wherever it starts and ends
// on its page; a byte that stays as sent ends it and the next run is
// addressed again, even a single column further on.
TEST_F(Lcd, RunsAreCutExactlyWhereAByteStaysAsSent)
{
    struct Run {
        int first, last;
    };
    struct Case {
        const char* what;
        std::vector<int> written;  // columns of page 4 given a new byte
        std::vector<Run> sent;
    };
    auto columns = [](int first, int last, std::vector<int> but = {}) {
        std::vector<int> out;
        for (int c = first; c <= last; ++c)
            if (std::find(but.begin(), but.end(), c) == but.end())
                out.push_back(c);
        return out;
    };
    const Case cases[] = {
        {"eight columns from column 8", columns(8, 15), {{8, 15}}},
        {"across two groups of eight", columns(5, 14), {{5, 14}}},
        {"one column kept between two runs", columns(10, 20, {16}), {{10, 15}, {17, 20}}},
        {"the last columns of the page", columns(120, 127), {{120, 127}}},
        {"the whole page but one", columns(0, 127, {63}), {{0, 62}, {64, 127}}},
        {"two single bytes side by side", {7, 8}, {{7, 8}}},
        {"every other column", {1, 3, 5, 7, 9}, {{1, 1}, {3, 3}, {5, 5}, {7, 7}, {9, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lcd_clear_buffers();
        sim_lcd_mirror_clear();
        lcd_refresh();
        sim_lcd_mirror_clear();
        for (int column : c.written) {
            address(4, column);
            lcd_write_data(static_cast<uint8_t>(0x80 | column));
        }
        lcd_refresh();
        std::vector<uint16_t> want;
        for (int p = 0; p < 8; ++p) {
            for (uint16_t w : page_commands(p))
                want.push_back(w);
            if (p != 4)
                continue;
            for (const Run& r : c.sent) {
                want.insert(want.end(),
                            {CMD | 0xB4, static_cast<uint16_t>(CMD | (0x10 + r.first / 16)),
                             static_cast<uint16_t>(CMD | (r.first % 16))});
                for (int col = r.first; col <= r.last; ++col)
                    want.push_back(static_cast<uint16_t>(0x80 | col));
            }
        }
        EXPECT_EQ(sim_lcd_mirror(), want);
        // (The buffers' clearing leaves the panel as it was: only the
        // columns written here are the shadow's.)
        for (int column : c.written)
            EXPECT_EQ(sim_lcd_panel().ram[static_cast<size_t>(4 * 128 + column)], 0x80 | column) << column;
    }
}

// The pause before a transfer is a busy wait of the board: on the
// simulated board it passes board time, and it is no sleep of the
// program's loop.
TEST_F(Lcd, ThePauseBeforeATransferPassesBoardTime)
{
    const uint64_t before = board_monotonic_us();
    lcd_refresh();
    EXPECT_EQ(board_monotonic_us() - before, 400u);  // 10,000 rounds of 40 ns
}

TEST_F(Lcd, EveryTwentyFirstRefreshSendsEverything)
{
    for (int i = 0; i < 20; ++i)
        lcd_refresh();
    sim_lcd_mirror_clear();
    lcd_refresh();
    const auto& m = sim_lcd_mirror();
    int commands = 0, data = 0;
    for (uint16_t w : m)
        (w & CMD ? commands : data)++;
    EXPECT_EQ(data, 1024);
    EXPECT_EQ(commands, 27);  // 3 per page and one address of page 0 column 0
    EXPECT_EQ(m.size(), 1051u);
}

// The panel's registers get the refresh's bytes in the very order of the
// mirror stream (commands to the command register, data to the data
// register), whether the changed bytes come in runs, scattered, across a
// page end, or all of them.
TEST_F(Lcd, RegistersGetTheMirrorStreamInOrder)
{
    struct Case {
        const char* name;
        void (*draw)();
    };
    // The full refresh first, while the counter stands where the set-up left it.
    const Case cases[] = {
        {"everything",
         [] {
             for (int i = 0; i < 20; ++i)
                 lcd_refresh();
         }},
        {"a run",
         [] {
             address(2, 40);
             for (int c = 40; c < 70; ++c)
                 lcd_write_data(static_cast<uint8_t>(c));
         }},
        {"scattered",
         [] {
             for (int i = 3; i < 1024; i += 7) {
                 address(i / 128, i % 128);
                 lcd_write_data(static_cast<uint8_t>(i));
             }
         }},
        {"over a page end",
         [] {
             address(4, 120);
             for (int i = 0; i < 20; ++i)
                 lcd_write_data(static_cast<uint8_t>(0x80 + i));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        sim_lcd_mirror_clear();
        sim_window_clear_writes();
        lcd_refresh();
        std::vector<uint16_t> written;
        for (const SimRegWrite& w : sim_window_writes())
            if (w.offset == LCD_REG_COMMAND || w.offset == LCD_REG_DATA)
                written.push_back(static_cast<uint16_t>(w.value | (w.offset == LCD_REG_COMMAND ? CMD : 0)));
        EXPECT_GT(written.size(), 24u);
        EXPECT_EQ(written, sim_lcd_mirror());
        EXPECT_EQ(sim_lcd_panel().ram, lcd_shadow());
    }
}

// The largest refresh goes whole to the mirror in one write, and the LCD
// core gets the same words, in the same order, as register writes.
TEST_F(Lcd, WorstCaseRefreshKeepsEveryWordInOneWrite)
{
    for (int i = 0; i < 1024; i += 2) {
        address(i / 128, i % 128);
        lcd_write_data(0x5A);
    }
    sim_window_clear_writes();
    lcd_refresh();
    EXPECT_EQ(sim_lcd_mirror().size(), 2072u);
    EXPECT_EQ(sim_lcd_mirror_writes(), 1u);
    EXPECT_EQ(sim_lcd_panel().ram, lcd_shadow());
    std::vector<uint16_t> to_core;
    for (const SimRegWrite& w : sim_window_writes())
        if (w.offset == LCD_REG_COMMAND || w.offset == LCD_REG_DATA)
            to_core.push_back(static_cast<uint16_t>(w.value | (w.offset == LCD_REG_COMMAND ? LCD_MIRROR_COMMAND : 0)));
    EXPECT_EQ(to_core, sim_lcd_mirror());
}

TEST_F(Lcd, MirrorStreamReplaysToTheShadow)
{
    lcd_line_fan_test();
    lcd_refresh();
    lcd_clear_screen();
    lcd_set_pixel(64, 32, 1);
    lcd_refresh();
    std::vector<std::array<uint8_t, 1024>> frames;
    (void)sim_mirror_replay(sim_lcd_mirror(), [&](const std::array<uint8_t, 1024>& f) { frames.push_back(f); });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], lcd_shadow());
    EXPECT_EQ(golden_compare("lcd_line_fan", frames[0]), "");
}

TEST_F(Lcd, CommandsAddressTheCursor)
{
    struct Case {
        std::vector<uint8_t> commands;
        int cursor;
    } cases[] = {
        {{0xB5}, 5 * 128},
        {{0xB2, 0x17, 0x0F}, 2 * 128 + 0x7F},
        {{0xB7, 0x12, 0x03, 0xE2, 0x24, 0x2F, 0x81, 0x40, 0xAF}, 7 * 128 + 0x23},  // other commands keep it
        {{0xB9}, 0},  // past the last page
    };
    for (const Case& c : cases) {
        address(0, 0);
        for (uint8_t b : c.commands)
            lcd_write_command(b);
        EXPECT_EQ(lcd_cursor(), c.cursor);
    }
}

TEST_F(Lcd, DataAdvancesAcrossPagesAndStopsAtTheEnd)
{
    address(0, 127);
    lcd_write_data(0x11);
    lcd_write_data(0x22);
    EXPECT_EQ(lcd_shadow()[127], 0x11);
    EXPECT_EQ(lcd_shadow()[128], 0x22);
    address(7, 127);
    lcd_write_data(0x33);
    EXPECT_EQ(lcd_cursor(), 1024);
    testing::internal::CaptureStdout();
    lcd_write_data(0x44);  // no place for it: dropped
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "lcd buffer overflow.\n");
    EXPECT_EQ(lcd_shadow()[0], 0x00);
    EXPECT_EQ(lcd_cursor(), 0);
}

// The engine's flush hands each changed page span over at once: the
// shadow, the cursor and the refresh after it are what the span's address
// and bytes one by one give, whether the span holds what the shadow holds,
// differs inside or at its ends, or ends at the last byte of the panel.
TEST_F(Lcd, AFlushedSpanActsAsItsBytesOneByOne)
{
    struct Case {
        const char* name;
        int page, first, last;
        std::vector<std::pair<int, uint8_t>> drawn;  // columns the engine changed from the shadow
    } cases[] = {
        {"same", 2, 0, 127, {}},
        {"inside", 4, 10, 40, {{20, 0x5A}, {21, 0x00}, {30, 0xFF}}},
        {"ends", 0, 5, 9, {{5, 0x01}, {9, 0x80}}},
        {"last byte", 7, 100, 127, {{127, 0x3C}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Result {
            std::array<uint8_t, LCD_BYTES> shadow;
            int cursor;
            std::vector<uint16_t> sent;
        };
        auto run = [&](bool engine) {
            lcd_clear_buffers();
            lcd_refresh();
            address(0, 0);
            for (int i = 0; i < LCD_BYTES; ++i) {
                GuiDisplayBuffer[i] = static_cast<uint8_t>(i * 7);
                lcd_write_data(GuiDisplayBuffer[i]);
            }
            lcd_refresh();
            // Past the next refresh that sends everything, so that the one
            // looked at compares.
            for (int i = 0; i < 21; ++i) {
                sim_lcd_mirror_clear();
                lcd_refresh();
                if (sim_lcd_mirror().size() > 24 + LCD_BYTES / 2)
                    break;
            }
            sim_lcd_mirror_clear();
            for (const auto& [column, byte] : c.drawn)
                GuiDisplayBuffer[c.page * 128 + column] = byte;
            if (engine) {
                for (GuiPageSpan& span : GuiLib_DisplayChanged)
                    span = {0, -1};
                GuiLib_DisplayChanged[c.page] = {static_cast<int16_t>(c.first), static_cast<int16_t>(c.last)};
                GuiLib_FlushDisplay();
            } else {
                address(c.page, c.first);
                for (int x = c.first; x <= c.last; ++x)
                    lcd_write_data(GuiDisplayBuffer[c.page * 128 + x]);
            }
            Result r{lcd_shadow(), lcd_cursor(), {}};
            lcd_refresh();
            r.sent = sim_lcd_mirror();
            return r;
        };
        const Result bytes = run(false), span = run(true);
        EXPECT_EQ(span.shadow, bytes.shadow);
        EXPECT_EQ(span.cursor, bytes.cursor);
        EXPECT_EQ(span.sent, bytes.sent);
        EXPECT_EQ(bytes.sent.size() == 24, c.drawn.empty()) << "a case that changes nothing";
    }
}

TEST_F(Lcd, ClearScreenSendsTheWholeClearedPanel)
{
    address(4, 4);
    lcd_write_data(0xFF);
    lcd_refresh();
    lcd_clear_screen();
    sim_lcd_mirror_clear();
    lcd_refresh();
    int data = 0;
    for (uint16_t w : sim_lcd_mirror())
        data += (w & CMD) ? 0 : 1;
    EXPECT_EQ(data, 1024);
    EXPECT_EQ(sim_lcd_panel().ram, lcd_shadow());
}

TEST_F(Lcd, CoreMemoryTestReadsBackThroughTheDummyRead)
{
    EXPECT_EQ(lcd_core_memory_test(), 0);
    testing::internal::CaptureStdout();
    lcd_print_core_status();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "status = 0x0.\n");
}

TEST_F(Lcd, SettersChangeOneFieldOfTheDriverRecord)
{
    ASSERT_EQ(lcd_set_backlight_intensity(70), 0);
    ASSERT_EQ(lcd_set_contrast(35), 0);
    const uint16_t* p = sim_lcd_properties();
    EXPECT_EQ(p[3], 35);  // contrast
    EXPECT_EQ(p[5], 70);  // intensity kept
    EXPECT_EQ(p[0], 100);  // driver version as the driver reported it
    ASSERT_EQ(lcd_activate(1), 0);
    EXPECT_TRUE(sim_lcd_panel().activated);
    LcdProperties got{};
    ASSERT_EQ(lcd_get_properties(&got), 0);
    EXPECT_EQ(got.contrast, 35);
    EXPECT_EQ(got.activate, 1);
}

TEST_F(Lcd, FailedReadLeavesTheRecordAndWritesNothing)
{
    ASSERT_EQ(lcd_set_contrast(40), 0);
    sim_fault_ioctl("/dev/lcd", -100, EIO);
    testing::internal::CaptureStderr();
    EXPECT_LT(lcd_set_contrast(90), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Unable to retrieve lcd properties.\n", 0), 0u);
    EXPECT_EQ(sim_lcd_properties()[3], 40);
    sim_fault_ioctl("/dev/lcd", -100, 0);
    sim_fault_ioctl("/dev/lcd", -101, EIO);
    testing::internal::CaptureStderr();
    EXPECT_LT(lcd_set_backlight_state(0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Unable to set backlight state.\n", 0), 0u);
}

TEST_F(Lcd, StatusTexts)
{
    struct Case {
        const char* status;
        const char* text;
    } cases[] = {{"0", "lcd present\n"},
                 {"-212", "no lcd fpga core found!\n"},
                 {"-202", "no lcd connected!\n"},
                 {"-213", "ioremap error\n"},
                 {"-5", "unknown error (code = -5).\n"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(sim_setting("lcd_status", c.status));
        testing::internal::CaptureStdout();
        ASSERT_EQ(lcd_print_properties(), 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(std::string("status\t\t= ") + c.text), std::string::npos) << out;
        EXPECT_NE(out.find("driver version\t= 1.00\ncore version = v1.02\n"), std::string::npos);
    }
}

TEST_F(Lcd, Page7BarLengthsAndUpdates)
{
    lcd_page7_bar_init(0, 50, 100);
    const auto& s = lcd_shadow();
    EXPECT_EQ(s[7 * 128 + 0], 0xFF);
    EXPECT_EQ(s[7 * 128 + 63], 0xFF);
    EXPECT_EQ(s[7 * 128 + 64], 0x81);
    EXPECT_EQ(s[7 * 128 + 126], 0x81);
    EXPECT_EQ(s[7 * 128 + 127], 0xFF);

    lcd_page7_bar_update(48);  // 63 -> 60: columns 61 to 63 emptied
    EXPECT_EQ(s[7 * 128 + 60], 0xFF);
    EXPECT_EQ(s[7 * 128 + 61], 0x81);
    EXPECT_EQ(s[7 * 128 + 63], 0x81);
    lcd_page7_bar_update(56);  // 60 -> 70: columns 60 to 70 filled
    EXPECT_EQ(s[7 * 128 + 70], 0xFF);
    EXPECT_EQ(s[7 * 128 + 71], 0x81);
    lcd_page7_bar_update(500);  // above the maximum: full length
    EXPECT_EQ(lcd_bar_length(500), 126);
    EXPECT_EQ(s[7 * 128 + 126], 0xFF);
}

TEST_F(Lcd, EmptyOrReversedBarRangeGivesLengthZero)
{
    struct Case {
        int32_t minimum, value, maximum;
    } cases[] = {{10, 10, 10}, {100, 50, 0}, {-5, 7, -5}};
    for (const Case& c : cases) {
        lcd_page7_bar_init(c.minimum, c.value, c.maximum);
        EXPECT_EQ(lcd_bar_length(c.value), 0);
        EXPECT_EQ(lcd_shadow()[7 * 128 + 1], 0x81);
    }
}

TEST(LcdStartup, PanelIsSwitchedOnAtStartAndOffBeforePowerOff)
{
    InstrumentRun run;
    run.root = test_root("lcdpower");
    run.scenario = "1.0 ON\n1.5 ENTER\n";
    run_instrument(run);
    auto ev = journal_events(run);
    auto at = [&](const std::string& e) { return std::find(ev.begin(), ev.end(), e) - ev.begin(); };
    ASSERT_LT(at("open /dev/lcd"), static_cast<long>(ev.size()));
    // The mirror, then the layer's own "/dev/mem", then the panel's driver.
    long mirror = at("open /dev/lcdmirror");
    long mem = std::find(ev.begin() + mirror, ev.end(), "open /dev/mem") - ev.begin();
    EXPECT_EQ(mem, mirror + 1);
    EXPECT_EQ(at("open /dev/lcd"), mem + 1);
    EXPECT_LT(at("lcd activate 1"), at("open /dev/qordaevent"));
    EXPECT_LT(at("lcd backlight 0"), at("lcd activate 0"));
    EXPECT_LT(at("lcd activate 0"), at("close /dev/lcd"));
    EXPECT_LT(at("close /dev/lcd"), at("command recorded: /sbin/poweroff -> 0"));
}

TEST(LcdStartup, LcdThatFailsToOpenIsAFailedDevice)
{
    InstrumentRun run;
    run.root = test_root("lcdfail");
    run.scenario = "fail_open /dev/lcd\n";
    run_instrument(run);
    EXPECT_NE(run.err.find("Error opening lcd device.\n"), std::string::npos);
    EXPECT_NE(run.out.find("ERROR: openAllDevice: Could not open lcd device!\n"), std::string::npos);
    EXPECT_NE(run.out.find("qordaapp: poweroff 4 command (rc=0) before exiting.\n"), std::string::npos);
    EXPECT_TRUE(journal_has(run, "close /dev/mem"));  // the descriptors opened before are closed
}

}  // namespace
