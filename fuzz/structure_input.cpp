// structure_input.cpp: see structure_input.h.
#include "fuzz/structure_input.h"

#include <array>
#include <cstring>
#include <vector>

#include "display/design_tables.h"
#include "display/guilib.h"
#include "display/language.h"
#include "display/structure.h"

namespace {

// One variable of each type and three texts, each an object of its own.
uint8_t var_bool = 1;
uint8_t var_u8 = 200;
int8_t var_i8 = -5;
uint16_t var_u16 = 60000;
int16_t var_i16 = -300;
uint32_t var_u32 = 4000000000u;
int32_t var_i32 = -70000;
float var_float = 12.5f;
double var_double = -3.25;
char var_text1[1] = {0};
char var_text3[3] = {'a', 'b', 'c'};  // lost its NUL
char var_text101[101] = "a text variable";

constexpr size_t VARS = 12;
const void* const var_table[VARS] = {&var_bool, &var_u8,    &var_i8,     &var_u16,  &var_i16,  &var_u32,
                                     &var_i32,  &var_float, &var_double, var_text1, var_text3, var_text101};
// Sizes in bytes, in the order of var_table; an entry added to or moved in one must be matched in
// the other.
const uint16_t var_sizes[VARS] = {1, 1, 1, 2, 2, 4, 4, 4, 8, 1, 3, 101};

// Zeros after the bytes: 255 items of the longest zero-filled decoding.
constexpr size_t TAIL = 255 * 64;

int16_t line_count = 0;
// Writes the line number into a variable the structure can show, so the drawn content may differ
// from line to line.
void line_callback(int16_t line) { var_u16 = static_cast<uint16_t>(line); }

}  // namespace

void fuzz_structure_input(const uint8_t* data, size_t size)
{
    if (size < 2)
        return;
    const uint8_t pick = data[0];
    line_count = data[1];
    // The bytes live in a heap block of their own, so AddressSanitizer sees a read past the zeros
    // added below.
    std::vector<uint8_t> bytes(data + 2, data + size);
    bytes.resize(bytes.size() + TAIL, 0);
    // Leaves out inputs with fewer than 3 structure bytes, that is, fewer than 5 bytes in all.
    if (bytes.size() - TAIL < 3)
        return;

    // Entries 0 to 3 share the input's bytes, so a structure that calls one of them runs itself
    // again; the other entries stay null.
    std::array<const uint8_t*, GuiConst_STRUCTURE_COUNT> table{};
    for (size_t i = 0; i < 4; ++i)
        table[i] = bytes.data();
    GuiLib_Startup();
    GuiLib_UseDesignTables(table, var_table, var_sizes);
    GuiLib_SelectLanguage(pick % GuiConst_LANGUAGE_COUNT);
    // The high four bits less one: 0x35 gives field 2, and 0x05 gives -1.
    const int16_t field = static_cast<int16_t>((pick >> 4) - 1);  // -1..14

    GuiLib_ScrollSetup(line_callback, line_count, static_cast<int16_t>(line_count / 2));
    GuiLib_PresentStructure(0, field, 1);
    // Two variables change after the drawing, so the update below meets values other than those on
    // the screen.
    var_u8 = static_cast<uint8_t>(var_u8 + 1);
    var_text101[0] = 'b';
    GuiLib_UpdateScreen();
    GuiLib_ScrollLineDown();
    GuiLib_ScrollLineUp();
    GuiLib_ScrollToLast();
    GuiLib_CursorNextField();
    GuiLib_CursorPreviousField();
    GuiLib_PresentStructure(1, -1, 0);  // an overlay of the same bytes
    GuiLib_UpdateScreen();
    // Puts back what this routine and line_callback changed, so that the next input starts from
    // the same values and a finding can be repeated from its input alone.
    var_u8 = 200;
    var_u16 = 60000;
    var_text101[0] = 'a';
    // The engine must let go of the table and bytes before these locals are destroyed; empty
    // arguments return it to the design data's tables.
    GuiLib_UseDesignTables({}, {}, {});
    GuiLib_SelectLanguage(0);
}
