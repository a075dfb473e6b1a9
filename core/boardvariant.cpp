// boardvariant.cpp: board identity, board variant and battery check.
#include "core/boardvariant.h"

#include "board/board.h"
#include "core/battery.h"
#include "core/ds2431.h"
#include "core/process.h"

#include <cstdio>
#include <cstdlib>

// Settles which board the program runs on and whether the battery pack suits it.
// read_board_identity() obtains the identity or ends the process, decideBoardVariant() turns the
// board number into the flags of board_variant, and check_battery_against_board() judges the pack
// by them. The variant must be decided before the battery check, since the all-false start value
// would be judged as a board without the ATEX check.
BoardVariant board_variant = {false, false, false};
int battery_notice_shown = 0;

void decideBoardVariant(uint64_t identity_code, uint32_t identity_number)
{
    printf("No specific parameters for PCB 0x%llx.\n", static_cast<unsigned long long>(identity_code));
    board_variant = BoardVariant{false, false, false};
    // The division drops the serial part: 501000123 gives 501. Groups not listed keep the
    // all-false variant set above.
    switch (identity_number / 1000000u) {
    case 272:
        board_variant = BoardVariant{true, true, false};
        printf("ATEX PCB detected, using reference 4.096V.\n");
        break;
    case 501:
    case 507:
        // 501 and 507 share this branch and differ only in the ATEX battery check, which 507 does
        // not get.
        board_variant = BoardVariant{true, identity_number / 1000000u == 501, true};
        printf("Mirtal PCB detected.\n");
        printf("ATEX PCB detected, using reference 4.096V.\n");
        break;
    case 508:
        board_variant = BoardVariant{false, false, true};
        printf("Halvik/Yelvo \n");
        printf("NON ATEX PCB \n");
        break;
    default: printf("NON ATEX PCB \n"); break;
    }
}

bool battery_mismatch(uint32_t battery_id, const BoardVariant& variant)
{
    bool atex_battery = battery_id >= 290000000u && battery_id <= 299999999u;
    bool other_battery = battery_id >= 200000000u && battery_id <= 289999999u;
    // Pack 250000000 mismatches a board of group 272 but not one of group 508; pack 150000000 lies
    // in neither range and passes on both.
    return variant.atexBatteryCheck ? other_battery : atex_battery;
}

// The board identity, read once with one retry; unreadable twice ends the
// process (its lock file removed first).
void read_board_identity()
{
    int rc = ds2431_read_identity(&board_identity_code, &pcb_issue, &kernel_version, &fpga_version, &uboot_version);
    if (rc == 0)
        return;
    printf("Error getting PCB ID code (rc=%d).\n", rc);
    board_sleep_us(10000);
    printf("retry getting pcb id\n");
    rc = ds2431_read_identity(&board_identity_code, &pcb_issue, &kernel_version, &fpga_version, &uboot_version);
    if (rc == 0)
        return;
    printf("ERROR: %s: Unable to ACCESS the information in the PCB\n", "system_init");
    removelockfile();
    fflush(stdout);
    exit(-1);
}

bool check_battery_against_board()
{
    // An unreadable gauge gives false, just like a matching pack, so false does not prove a match.
    if (ds2438_read_battery_data() != 0)
        return false;
    if (!battery_mismatch(battery_gauge.battery_id, board_variant))
        return false;
    battery_notice_shown = 1;
    return true;
}
