// The LCD driver's text fonts, written into a small controller model.
#include <gtest/gtest.h>

#include <cstring>

#include "display/lcd_font.h"

namespace {

// A page-organised controller memory: commands B0+p, 10+h, 0l; data
// advances the cursor, a read leaves it.
uint8_t memory[1024];
int cursor = 0;
void command(uint8_t b)
{
    if ((b & 0xF0) == 0xB0)
        cursor = (b & 0x0F) * 128 + cursor % 128;
    else if ((b & 0xF0) == 0x10)
        cursor = (cursor & ~0x70) | ((b & 7) << 4);
    else if ((b & 0xF0) == 0x00)
        cursor = (cursor & ~0x0F) | (b & 0x0F);
    if (cursor > 1023)
        cursor = 0;
}
void data(uint8_t b)
{
    if (cursor < 1024)
        memory[cursor] = b;
    ++cursor;
}
uint8_t read() { return memory[cursor % 1024]; }
const LcdControllerPort port = {command, data, read};

int lit(int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += (memory[(y / 8) * 128 + x] >> (y % 8)) & 1;
    return n;
}

class LcdFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(memory, 0, sizeof memory);
        lcd_text_attach(&port);
        lcd_select_font_6x8();
        lcd_text_home();
    }
    void TearDown() override { lcd_text_attach(nullptr); }
};

TEST_F(LcdFontTest, FontsHoldThePrintableCodes)
{
    for (const LcdTextFont* f : {&LcdFont6x8, &LcdFont8x14}) {
        EXPECT_EQ(f->widths[static_cast<unsigned char>('A')], f->cell_width);
        EXPECT_EQ(f->widths[0xE9], f->cell_width);  // é
        EXPECT_EQ(f->widths[static_cast<unsigned char>('\n')], 0);
    }
    EXPECT_EQ(LcdFont6x8.cell_height, 8);
    EXPECT_EQ(LcdFont8x14.cell_height, 14);
}

TEST_F(LcdFontTest, CharactersAdvanceAndWrapAtTheRightEdge)
{
    lcd_put_string("AB");
    int x = 0, y = 0;
    lcd_text_position(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_GT(lit(0, 0, 5, 7), 0);
    EXPECT_GT(lit(6, 0, 11, 7), 0);
    for (int i = 0; i < 20; ++i)
        lcd_put_char('x');  // 22 cells do not fit 128 columns
    lcd_text_position(&x, &y);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(x, 6);
    lcd_put_string("\r");
    lcd_text_position(&x, &y);
    EXPECT_EQ(x, 0);
}

TEST_F(LcdFontTest, GlyphsMergeIntoWhatIsThere)
{
    memory[0] = 0xFF;  // column 0 of page 0 all set
    lcd_put_char('.');
    EXPECT_EQ(memory[0], 0xFF);
}

TEST_F(LcdFontTest, TallFontSpansPagesAndWrapsToTheTop)
{
    lcd_select_font_8x14();
    lcd_put_string("\n\n\n\n");  // four lines of 14 rows; the fifth does not fit
    int x = 0, y = 0;
    lcd_text_position(&x, &y);
    EXPECT_EQ(y, 0);
    lcd_put_string("\n\n");
    lcd_put_char('H');  // rows 28 to 41: pages 3 to 5
    EXPECT_GT(lit(0, 28, 7, 41), 0);
    EXPECT_EQ(lit(0, 0, 127, 27) + lit(0, 42, 127, 63), 0);
}

}  // namespace
