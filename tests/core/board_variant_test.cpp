// The board variant decided from the board identity number.
#include "core/qordaapp.h"
#include "drivers/rms.h"

#include <gtest/gtest.h>

namespace {

// Feeds board identity numbers to decideBoardVariant and checks what it leaves behind: the printed
// lines, the flags in board_variant and the scale of the rms driver. The leading digits decide:
// 272000001 takes the 4.096 V reference, 271990000 does not. The flags are independent, as
// 507000123 has the reference but no battery check.
TEST(BoardVariant, DecidedByTheIdentityGroup)
{
    struct Case {
        uint32_t number;
        bool reference4096, atex, sibling;
        const char* lines;
    } cases[] = {
        {272000001, true, true, false, "ATEX PCB detected, using reference 4.096V.\n"},
        {501123456, true, true, true, "Mirtal PCB detected.\nATEX PCB detected, using reference 4.096V.\n"},
        {507000123, true, false, true, "Mirtal PCB detected.\nATEX PCB detected, using reference 4.096V.\n"},
        {508000000, false, false, true, "Halvik/Yelvo NON ATEX PCB \n"},
        {271990000, false, false, false, "NON ATEX PCB \n"},
        {0, false, false, false, "NON ATEX PCB \n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        decideBoardVariant(0x1234abcdull, c.number);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("No specific parameters for PCB 0x1234abcd.\n") + c.lines) << c.number;
        EXPECT_EQ(board_variant.referenceIs4096, c.reference4096) << c.number;
        EXPECT_EQ(board_variant.atexBatteryCheck, c.atex) << c.number;
        EXPECT_EQ(board_variant.siblingBoard, c.sibling) << c.number;
        // The scale is the reference divided by the 16-bit full range, so 4.096 V gives about 62.5
        // microvolts a count and 5 V about 76.3.
        EXPECT_FLOAT_EQ(rms_get_scale(), (c.reference4096 ? 4.096f : 5.0f) / 65535.0f) << c.number;
    }
}

}  // namespace
