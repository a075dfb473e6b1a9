// The simulated board's mirror device: the writes it keeps in memory and the
// stream it hands to its file.
#include "board/board.h"
#include "board/sim/sim.h"
#include "board/sim/sim_lcd.h"
#include "support/instrument_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Writes of 1000 words each, word i of write w being w * 1000 + i (mod
// 2^16), past twice what is kept: the memory holds the last writes whole,
// from a write's first word to the last write's last, never more than twice
// the words kept; the file holds them all.
TEST(SimLcdMirror, KeepsTheLastWritesWholeAndFilesTheWholeStream)
{
    sim_reset();
    sim_set_virtual_time(true);
    const std::string root = test_root("sim_lcd_mirror");
    sim_set_root(root);
    const std::string file = root + "/mirror.bin";
    ASSERT_TRUE(sim_setting("lcd_mirror_file", file));
    const int fd = board_open("/dev/lcdmirror", O_RDWR);
    ASSERT_GE(fd, 0);
    constexpr int WORDS = 1000;
    const int writes = static_cast<int>(3 * SIM_LCD_MIRROR_WORDS_KEPT / WORDS);
    for (int w = 0; w < writes; ++w) {
        std::vector<uint16_t> words(WORDS);
        for (int i = 0; i < WORDS; ++i)
            words[static_cast<size_t>(i)] = static_cast<uint16_t>(w * WORDS + i);
        ASSERT_EQ(board_write(fd, words.data(), words.size() * 2), static_cast<ssize_t>(words.size() * 2));
        ASSERT_LE(sim_lcd_mirror().size(), 2 * SIM_LCD_MIRROR_WORDS_KEPT);
    }
    (void)board_close(fd);
    const std::vector<uint16_t>& kept = sim_lcd_mirror();
    ASSERT_GE(kept.size(), SIM_LCD_MIRROR_WORDS_KEPT - WORDS);
    ASSERT_EQ(kept.size() % WORDS, 0u);
    const int first = writes - static_cast<int>(kept.size() / WORDS);
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], static_cast<uint16_t>(first * WORDS + static_cast<int>(i))) << i;
    EXPECT_EQ(sim_lcd_mirror_writes(), static_cast<unsigned>(writes));
    EXPECT_EQ(read_file(file).size(), static_cast<size_t>(writes) * WORDS * 2);
    sim_reset();
}

}  // namespace
