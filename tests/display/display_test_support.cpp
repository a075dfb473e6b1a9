/*
 * Reads the engine's shared GuiDisplayBuffer and restarts the engine between tests. The pixel
 * counts, the PBM text and the golden comparison all read that one buffer, so they show whatever
 * was drawn last. Both start routines choose the tables and detach the LCD sink before
 * GuiLib_Startup runs.
 */
#include "display/display_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Fixture_ids.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"
#include "support/golden.h"

#include <algorithm>
#include <array>
#include <iterator>

// A byte holds eight rows of one column, bit 0 on top: (20, 17) is bit 1 of byte 2 * 128 + 20 =
// 276.
int pixel(int x, int y) { return (GuiDisplayBuffer[(y / 8) * 128 + x] >> (y % 8)) & 1; }

int dark_pixels(int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += pixel(x, y);
    return n;
}

std::string image_pbm()
{
    std::ostringstream o;
    o << "P1\n128 64\n";
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x)
            o << (pixel(x, y) ? '1' : '0');
        o << "\n";
    }
    return o.str();
}

std::string compare_golden(const std::string& name)
{
    std::array<uint8_t, 1024> image{};
    std::copy(std::begin(GuiDisplayBuffer), std::end(GuiDisplayBuffer), image.begin());
    return golden_compare(name, image);
}

void engine_start()
{
    GuiLib_UseDesignTables({}, {}, {});
    GuiLib_SetLcdSink(nullptr);
    GuiLib_Startup();
}

void engine_start_fixture()
{
    GuiLib_UseDesignTables(FixtureStructureTable, FixtureVarTable, FixtureVarSizeTable);
    GuiLib_SetLcdSink(nullptr);
    GuiLib_Startup();
}

void engine_stop_fixture() { GuiLib_UseDesignTables({}, {}, {}); }
