// guivar.h: GUI variables and the number formats that turn them into text.
//
// Screens write plain globals (GuiVar_..., generated from the variable
// catalogue design/variables.txt into generated/gui_vars.h); the structures
// reach them through GuiVarTable.  Each variable has one type for its life:
//
//   type  meaning  redraw bytes   read as
//   0     bool     1              1 when not 0
//   1     u8       1              0..255
//   2     i8       1              -128..127
//   3     u16      2              0..65535
//   4     i16      2              -32768..32767
//   5     u32      4              32-bit pattern
//   6     i32      4              32-bit value
//   7     float    4              scaled by 10^decimals, rounded
//   8     double   8              as float
//   9     text     length + 1     not a number (0)
//
// Float and double are rounded half up for positive values and cut toward
// zero for negative ones (-2.56 with one decimal reads -25, shows -2.5);
// the display of the instrument has always shown them so.  A value beyond
// the i32 range saturates, NaN reads 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

enum GuiVarType : uint8_t {
    GuiVarType_BOOL = 0,
    GuiVarType_U8 = 1,
    GuiVarType_S8 = 2,
    GuiVarType_U16 = 3,
    GuiVarType_S16 = 4,
    GuiVarType_U32 = 5,
    GuiVarType_S32 = 6,
    GuiVarType_FLOAT = 7,
    GuiVarType_DOUBLE = 8,
    GuiVarType_STRING = 9,
};

// Number formats of the item state.
constexpr uint8_t GuiFormat_DEC = 0;
constexpr uint8_t GuiFormat_NONE = 1;
constexpr uint8_t GuiFormat_HEX = 2;
constexpr uint8_t GuiFormat_MMSS = 3;
constexpr uint8_t GuiFormatAlign_LEFT = 0;
constexpr uint8_t GuiFormatAlign_CENTER = 1;
constexpr uint8_t GuiFormatAlign_RIGHT = 2;

constexpr int GuiConst_NUMBER_TEXT_MAX = 12;

// The text of the last formatting, NUL-terminated.
extern char GuiLib_NumberText[GuiConst_NUMBER_TEXT_MAX + 1];

// The value as an integer, with the current number format's decimals for
// float and double; 0 for nullptr, a type above 8, or a type wider than
// the variable's declared size in bytes (the type comes from structure
// bytes, the size from GuiVarSizeTable, so a damaged type never reads past
// the variable).
[[nodiscard]] int32_t GuiLib_ReadVariable(const void* variable, uint8_t type, uint16_t size);

// Formats value by the current number format into GuiLib_NumberText and
// returns its length (0 when no text results).
uint8_t GuiLib_FormatNumber(int32_t value, uint8_t type);

// Bytes compared for redraw of a variable of a type (texts: their length
// plus the NUL, at most size bytes).
[[nodiscard]] uint16_t GuiLib_VariableValueSize(const void* variable, uint8_t type, uint16_t size);

// The layout record (display/layout_record.h), armed or nullptr, and its
// note of the whole length of a text put into a text variable.
extern struct GuiLayoutRecord* GuiLib_LayoutRecord;
void layout_note_text_put(const void* variable, size_t length);

// Copies a text into a text variable, cut to the variable's size.
template <size_t N>
void guivar_set_text(char (&variable)[N], const char* text)
{
    const size_t n = strnlen(text, N - 1);
    memcpy(variable, text, n);
    memset(variable + n, 0, N - n);
    if (GuiLib_LayoutRecord != nullptr)
        layout_note_text_put(variable, n + strnlen(text + n, 0xFFFF));
}
