// structure.h: the screen structure decoder and interpreter.
//
// A structure is a byte list: u16 index of its first GuiVarTable entry, u8
// item count, then the items back to back.  Each item is five header bytes
// and optional fields in a fixed order; decoding overwrites the current item
// state (GuiLib_CurItem) only in the fields the item carries, so every item
// inherits the rest from the items before it, across sub-structures too.
//
// State kept, engine-wide: the current item state, three x and three y
// coordinate memories, the presenting, inverted and draw-enable flags, the
// current structure, the active cursor field and the list of cursor fields,
// the auto-redraw records and the scroll elements met by a presentation.
//
// Bounds: every font, bitmap, structure and GuiVarTable index is checked;
// a bad reference is treated as absent.  Sub-structures nest at most 16
// deep, and one run decodes at most 8192 items (a damaged table that runs
// itself over and over ends in bounded time).  A numeric variable is read
// only when its item's type fits the variable's declared size.  Shapes are
// cut to the display before they are drawn.  A presentation records at most
// GuiConst_AUTOREDRAW_MAX auto-redraw items; further ones are drawn but not
// recorded.
#pragma once

#include <cstdint>
#include <span>

#include "display/design_tables.h"

// Item types.
enum GuiItemType : uint8_t {
    GuiItem_TEXT = 0,
    GuiItem_DOT = 1,
    GuiItem_LINE = 2,
    GuiItem_FRAME = 3,
    GuiItem_BLOCK = 4,
    GuiItem_STRUCTURE = 5,
    GuiItem_STRUCTARRAY = 6,
    GuiItem_CLIPRECT = 7,
    GuiItem_VAR = 8,
    GuiItem_FORMATTER = 9,
    GuiItem_BITMAP = 10,
    GuiItem_TEXTBLOCK = 11,
    GuiItem_NONE = 12,
};

// Item state flags.
constexpr uint8_t GuiItemFlag_VALID = 0x01;
constexpr uint8_t GuiItemFlag_TRANSPARENT = 0x02;
constexpr uint8_t GuiItemFlag_UNDERLINE = 0x04;
constexpr uint8_t GuiItemFlag_SIGN = 0x08;
constexpr uint8_t GuiItemFlag_ZEROS = 0x10;
constexpr uint8_t GuiItemFlag_AUTOREDRAW = 0x20;
constexpr uint8_t GuiItemFlag_SCROLLLINE = 0x40;
constexpr uint8_t GuiItemFlag_ALLLANG = 0x80;

constexpr int GuiConst_CURSOR_FIELDS = 12;
constexpr int GuiConst_AUTOREDRAW_MAX = 10;
constexpr int GuiConst_TEXTVAR_MAX = 100;  // characters of a text variable

// The current item state.
struct GuiItem {
    const void* var;  // value variable or redraw trigger, nullptr none
    const uint8_t* text;  // the item's text in the current language
    uint16_t struct_or_bitmap;
    int16_t x1, y1, x2, y2;  // resolved coordinates
    int16_t box_width;  // back box
    uint8_t box_above, box_below;
    int16_t start_x, start_y;  // resolved x1, y1 of the last item
    int16_t prev_left, prev_top, prev_right, prev_bottom;  // previous box
    int16_t clip_x1, clip_y1, clip_x2, clip_y2;
    uint8_t font;
    uint16_t text_length;
    uint8_t type;
    uint8_t flags;
    uint8_t alignment;
    uint8_t fg, bg;
    uint8_t style;
    uint8_t spacing;
    uint8_t line_width;
    uint8_t fmt_width, fmt_decimals, fmt_alignment, fmt_format;
    int8_t cursor_field;
    uint8_t cursor_nesting;
    int8_t cursor_enclosing;
    int8_t charset;
    uint8_t var_type;
    uint8_t index_min, index_max;
    uint16_t var_size;  // bytes of the value variable (text bound)
};
extern GuiItem GuiLib_CurItem;

// One auto-redraw record: the item state at its drawing and the value seen.
struct GuiAutoRedrawRecord {
    bool valid;
    GuiItem item;
    uint8_t overlay_level;
    uint16_t value_size;  // GuiConst_TEXTVAR_MAX + 1 at most
    uint8_t value[GuiConst_TEXTVAR_MAX + 1];
};
extern GuiAutoRedrawRecord GuiLib_AutoRedraw[GuiConst_AUTOREDRAW_MAX];
extern int GuiLib_AutoRedrawCount;

// One cursor field: the item state of the item that carries it.
struct GuiCursorField {
    bool valid;
    GuiItem item;
};
extern GuiCursorField GuiLib_CursorFields[GuiConst_CURSOR_FIELDS];
extern bool GuiLib_CursorFieldsEnabled;

extern uint16_t GuiLib_CurrentStructure;  // 0xFFFF none
extern int16_t GuiLib_ActiveCursorFieldNo;
extern int16_t GuiLib_MemoryX[3];
extern int16_t GuiLib_MemoryY[3];

// Scroll elements met by the last presentation (drawn by the scroll lists).
struct GuiScrollElements {
    bool box_found, bar_found, line_found;
    int16_t box_x1, box_y1, box_x2, box_y2;
    int16_t bar_x1, bar_y1, bar_x2, bar_y2;
    uint8_t line_pitch;
    int16_t visible_lines;
    GuiItem line_template;
    uint8_t bar_fg, bar_bg;
    bool cursor_in_line;  // a cursor field lies in the line template
};
extern GuiScrollElements GuiLib_Scroll;

// ---- Scroll lists ------------------------------------------------------------
// A list screen calls GuiLib_ScrollSetup before presenting its structure;
// the presentation places the window (top line) around the active line and
// draws the visible lines from the line template and the scroll bar.  The
// line callback writes the GUI variables of one line before it is drawn; it
// is never called for a line below 0.  GuiLib_ClearDisplay forgets the line
// count and the callback, so a list presented without its set-up is empty.
// Every movement returns 1 when it moved, 0 (and changes nothing) when it
// could not or when the screen has no scroll box, line template or lines.
using GuiScrollLineCallback = void (*)(int16_t line);
extern int16_t GuiLib_ScrollVisibleLines;  // V
extern int16_t GuiLib_ScrollLineCount;  // N
extern int16_t GuiLib_ScrollActiveLine;  // A, -1 none (the window scrolls alone)
extern int16_t GuiLib_ScrollTopLine;  // T, the line in the first row

void GuiLib_ScrollSetup(GuiScrollLineCallback callback, int16_t line_count, int16_t active_line);
int GuiLib_ScrollLineDown();
int GuiLib_ScrollLineUp();
int GuiLib_ScrollToFirst();
int GuiLib_ScrollToLast();
int GuiLib_ScrollToLine(int16_t line);
void GuiLib_DrawScrollLine(int16_t row);  // row 0 the first visible row
void GuiLib_DrawScrollLines();
void GuiLib_DrawScrollBar();

// ---- Cursor fields -------------------------------------------------------------
// The active field is drawn highlighted.  A field number outside -1..11 is
// limited to that range; a number without a valid slot draws nothing.
void GuiLib_CursorSelectField(int16_t field);
int GuiLib_CursorNextField();  // 1 found and selected, 0 none
int GuiLib_CursorPreviousField();
void GuiLib_DrawCursorField(uint8_t mode);  // 0 normal, 1 highlighted

// ---- Blinking box and marker (inverted boxes) ------------------------------------
// The blinking box inverts again every period-th GuiLib_UpdateScreen.
void GuiLib_StartBlinkingBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t period);
void GuiLib_StopBlinkingBox();
void GuiLib_ShowMarker(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GuiLib_HideMarker();

// Shows structure no with cursor field (0..11, -1 none).  reset 1 starts a
// new screen; 0 lays the structure over the screen on show.
void GuiLib_PresentStructure(uint16_t structure, int16_t cursor_field, uint8_t reset);
// Redraws the auto-redraw items whose variable changed (and those without
// a variable), the overlay over them when the screen below changed, and
// flushes the changed spans to the LCD controller.
void GuiLib_UpdateScreen();
// GuiLib_UpdateScreen, then the updated screen handed to the LCD layer's
// refresh (GuiLib_HandToLcd): what a screen calls after drawing.
void GuiLib_RefreshScreen();
// Interprets one structure: draw mode 0 normal, 1 inverted, 2 inverts only
// the active cursor field.
void GuiLib_RunStructure(const uint8_t* structure, uint8_t draw_mode);
// Reads the item at the read position into the current item state.
void GuiLib_DecodeItem(int16_t language);
// Draws the current item state.
void GuiLib_DrawItem(uint8_t draw_mode);

// The structure bytes of a number; nullptr when outside 0..265 or empty.
[[nodiscard]] const uint8_t* GuiLib_GetStructure(int structure);

// Sets the decoder's read position (GuiLib_StructureText walks a
// structure with the same decoder) and returns it.
void GuiLib_SetReadPosition(const uint8_t* position);
[[nodiscard]] const uint8_t* GuiLib_ReadPosition();

// The screen state that GuiLib_ClearDisplay resets and the engine state of
// GuiLib_Startup.
void GuiLib_ResetScreenState();
void GuiLib_ResetEngineState();
// Every GUI variable of the design data's table back to zero, as at
// power-on.
void GuiLib_ResetVariables();
// The item state the decoder carries from item to item (GuiLib_CurItem,
// the point memories, the read position, the nesting and the observer),
// the auto-redraw records, the cursor fields, the scroll list and the font
// being drawn as at power-on.
void GuiLib_ResetItemState();

// True while drawing is enabled (false for a scroll line template).
[[nodiscard]] bool GuiLib_DrawingEnabled();

// Review seam: the structure and variable tables in use.  The engine uses
// the design data's tables; a review tool or test may install others of the
// same format (and restore the design data's with empty spans).
void GuiLib_UseDesignTables(std::span<const uint8_t* const> structures, std::span<const void* const> variables,
                            std::span<const uint16_t> variable_sizes);

// The variable tables in use (for review tools that write the variables).
[[nodiscard]] std::span<const void* const> GuiLib_VariablesInUse();
[[nodiscard]] std::span<const uint16_t> GuiLib_VariableSizesInUse();

// Observer called after each drawn item of a presentation (review tools use
// it to check that texts fit); nullptr for none.
using GuiItemObserver = void (*)(const GuiItem& item);
void GuiLib_SetItemObserver(GuiItemObserver observer);
