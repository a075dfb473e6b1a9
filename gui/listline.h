// listline.h: a name put into a list line's text variable so that it reads
// whole or as cut: the whole name where it fits the line's width in its
// font, else its start and "..", which says that it goes on (as the route
// tree's lines end a cut name).  The lists of names from the database (the
// operators, the survey lists, the narratives) put their lines so.
#pragma once

#include <cstddef>
#include <cstdint>

// The width a line of the list screens' lists holds (ListLine,
// SurveyListLine: from x 3, a column to spare inside the highlight's box and
// the list's frame), in font 3.
constexpr int LIST_LINE_WIDTH = 111;
constexpr uint16_t LIST_LINE_FONT = 3;
// The path line over the route tree (NodeTreePath from x 1, a column to
// spare before the panel's edge).
constexpr int PATH_LINE_WIDTH = 124;

// Writes text into out (size bytes), cut to its start and ".." where the
// whole does not fit width pixels in font.
void ListLine_Fit(char* out, size_t size, const char* text, uint16_t font = LIST_LINE_FONT,
                  int width = LIST_LINE_WIDTH);
