// numtext.h: numbers written as printf writes them, without printf.
//
// The store writes a handful of numbers on every measurement: the levels
// bound to the insert as their "%f" texts, and the lines it prints.  The
// writers here give the very characters snprintf gives for "%.*f" (a
// value rounded to the nearest, a tie to the even last digit, from its
// exact binary value) and for "%" PRId64, at a fraction of its cost;
// numbers beyond their reach (very large or very small magnitudes) are
// handed to snprintf itself.
//
// A line is put together piece by piece in a NumLine and printed to
// stdout as one write; one that outgrows its buffer is printed in parts,
// so nothing is ever cut.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int NUMTEXT_DECIMALS_MAX = 9;

// As snprintf(out, size, "%.*f", decimals, v): the length of the whole
// text (what would be written with room enough); at most size - 1
// characters written and the text ended, when size is above 0.
[[nodiscard]] int numtext_fixed(char* out, size_t size, double v, int decimals);
// As snprintf(out, size, "%" PRId64, v).
[[nodiscard]] int numtext_int(char* out, size_t size, int64_t v);
// As snprintf(out, size, "%.*s", max_chars, text) (with "%s" when
// max_chars is SIZE_MAX).
[[nodiscard]] int numtext_copy(char* out, size_t size, const char* text, size_t max_chars = SIZE_MAX);

constexpr size_t NUMLINE_SIZE = 256;
struct NumLine {
    char text[NUMLINE_SIZE];
    size_t length = 0;
};
void numline_text(NumLine* line, const char* text);
void numline_int(NumLine* line, int64_t v);
void numline_fixed(NumLine* line, double v, int decimals);
// Prints what the line holds to stdout and empties it.
void numline_print(NumLine* line);
