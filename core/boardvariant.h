// boardvariant.h: what the start-up learns from the board itself: its
// identity (read from the identity memory with one retry), the board
// variant decided from the board identity number, and the check of the
// battery pack's rating against the board's.
#pragma once

#include <cstdint>

// Board variant, decided once at start-up from the board identity number
// (its group: number / 1000000) by decideBoardVariant:
//   272  reference 4.096 V, ATEX battery check
//   501  reference 4.096 V, ATEX battery check, sibling board
//   507  reference 4.096 V, sibling board
//   508  sibling board
//   any other group: none of them
struct BoardVariant {
    bool referenceIs4096;
    bool atexBatteryCheck;
    bool siblingBoard;
};
extern BoardVariant board_variant;
void decideBoardVariant(uint64_t identity_code, uint32_t identity_number);
// The battery pack against the board: with the ATEX check a battery number
// 200000000..289999999 is a mismatch (290000000..299999999 is the
// explosion-protected pack); without it 290000000..299999999 is; any
// other number is not judged.
[[nodiscard]] bool battery_mismatch(uint32_t battery_id, const BoardVariant& variant);
extern int battery_notice_shown;

// The identity into the process-wide values of qordaapp.h; a second failed
// read removes the lock file and ends the process with exit code -1.
void read_board_identity();
// The battery data from the gauge, judged against the board: true, with
// battery_notice_shown set, for a mismatch.  The start-up then shows the
// notice, closes every device and holds it until the operator switches off.
[[nodiscard]] bool check_battery_against_board();
