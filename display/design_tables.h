// design_tables.h: the tables of the design data.
//
// They are generated from design/ by the design compiler (design/compiler)
// into the build's generated/design_data.cpp; this header is their contract.
// Every table is static and read-only.  A structure is a byte list (first
// GuiVarTable index u16, item count u8, items); an empty entry (nullptr) is
// a structure not designed.  The engine range-checks every index into these
// tables and treats a bad one as absent.
#pragma once

#include <cstdint>

struct GuiFontRecord;

constexpr int GuiConst_STRUCTURE_COUNT = 266;  // GuiStructureNo 0..265
constexpr int GuiConst_VARIABLE_COUNT = 400;
constexpr int GuiConst_FONT_COUNT = 33;  // GuiFontNo 0..32; 0 is 4
constexpr int GuiConst_GLYPH_COUNT = 5076;
constexpr int GuiConst_BITMAP_COUNT = 62;
constexpr int GuiConst_LANGUAGE_COUNT = 11;

extern const uint8_t* const GuiStructureTable[GuiConst_STRUCTURE_COUNT];
extern const void* const GuiVarTable[GuiConst_VARIABLE_COUNT];
// Bytes of each variable of GuiVarTable (0 for an empty entry); the bound
// of every copy and compare of a text variable.
extern const uint16_t GuiVarSizeTable[GuiConst_VARIABLE_COUNT];
// Every GUI variable, shown by a structure or only by the program's code:
// its place and its bytes.
struct GuiVarRecord {
    void* variable;
    uint32_t size;
};
extern const GuiVarRecord GuiVarCatalogue[];
extern const int GuiVarCatalogueCount;
extern const GuiFontRecord* const GuiFontList[GuiConst_FONT_COUNT];
extern const uint8_t* const GuiGlyphTable[GuiConst_GLYPH_COUNT];
extern const uint8_t* const GuiBitmapTable[GuiConst_BITMAP_COUNT];
extern const uint8_t GuiCharSetTable[GuiConst_LANGUAGE_COUNT];
