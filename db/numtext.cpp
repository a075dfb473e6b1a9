// numtext.cpp: numbers written as printf writes them.
#include "db/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Turns doubles, integers and strings into the characters printf would give, with integer
// arithmetic for values in reach and snprintf for the rest. Digits are made from last to first at
// the end of a local buffer, then copied out. The numtext_ functions pass the result to put, which
// cuts it to the caller's room; the numline_ functions gather pieces in a NumLine through append,
// and the last piece waits there until numline_print is called.
constexpr uint64_t POW10[NUMTEXT_DECIMALS_MAX + 1] = {1,         10,         100,         1000,       10000,
                                                      100000,    1000000,    10000000,    100000000,  1000000000};
// The largest value rounded here: its scaled integer stays below 10^18.
constexpr double FIXED_LIMIT = 1e17;
// Beyond this many binary places below the point a value rounds to 0.
constexpr int SHIFT_ZERO = 100;

// The digits of v, backwards from end: the first one written.
char* digits_back(char* end, uint64_t v)
{
    // The body runs once even for 0, which so gives "0" and not an empty text.
    do {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return end;
}

// text of length n into out as snprintf puts it: n.
int put(char* out, size_t size, const char* text, size_t n)
{
    if (size > 0) {
        // With size 4 and 6 characters, 3 are copied and the terminator takes the fourth byte; the
        // result is still 6, so a result of size or more means a cut text.
        const size_t k = n < size ? n : size - 1;
        memcpy(out, text, k);
        out[k] = '\0';
    }
    return static_cast<int>(n);
}

// "%.*f" of a finite v whose magnitude is below FIXED_LIMIT / 10^decimals,
// into text (at least 32 bytes): its length.
size_t fixed_text(char* text, double v, int decimals)
{
    // The sign bit, unlike v < 0, also keeps the minus of -0.0; -0.001 at 2 decimals gives
    // "-0.00", as printf does.
    const bool negative = std::signbit(v);
    const double a = std::fabs(v);
    int e = 0;
    const double m = std::frexp(a, &e);  // a = m * 2^e, m in [0.5, 1) or 0
    const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(m, 53));  // exact
    const int shift = 53 - e;  // a = mantissa / 2^shift
    // Below 2^53 times at most 10^9, the product stays under 2^83, too wide for 64 bits.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * POW10[decimals];
    uint64_t q = 0;
    if (shift <= 0) {
        q = static_cast<uint64_t>(scaled << -shift);
    } else if (shift < SHIFT_ZERO) {
        q = static_cast<uint64_t>(scaled >> shift);
        const unsigned __int128 rest = scaled - (static_cast<unsigned __int128>(q) << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        // A tie goes to the even digit: 0.125 at 2 decimals scales to 12.5 and gives 0.12, 0.375
        // scales to 37.5 and gives 0.38.
        if (rest > half || (rest == half && (q & 1) != 0))
            ++q;
    }
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    if (decimals > 0) {
        uint64_t fraction = q % POW10[decimals];
        // A fixed count of digits keeps the leading zeros: q = 5 at 3 decimals gives 0.005.
        for (int i = 0; i < decimals; ++i) {
            *--p = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    p = digits_back(p, q / POW10[decimals]);
    if (negative)
        *--p = '-';
    const size_t n = static_cast<size_t>(end - p);
    memcpy(text, p, n);
    return n;
}

bool fixed_in_reach(double v, int decimals)
{
    // decimals is checked first because it indexes POW10 in the last test.
    return decimals >= 0 && decimals <= NUMTEXT_DECIMALS_MAX && std::isfinite(v) &&
        std::fabs(v) < FIXED_LIMIT / static_cast<double>(POW10[decimals]);
}

size_t int_text(char* text, int64_t v)
{
    char buffer[24];
    char* end = buffer + sizeof buffer;
    // Negating as unsigned also holds for INT64_MIN, whose magnitude 2^63 has no int64_t form.
    const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    char* p = digits_back(end, magnitude);
    if (v < 0)
        *--p = '-';
    const size_t n = static_cast<size_t>(end - p);
    memcpy(text, p, n);
    return n;
}

void append(NumLine* line, const char* text, size_t n)
{
    while (n > 0) {
        // At length 250, a piece of 10 puts 6 characters in, prints the full 256 and starts the
        // next part with 4.
        if (line->length == NUMLINE_SIZE)
            numline_print(line);
        const size_t room = NUMLINE_SIZE - line->length;
        const size_t k = n < room ? n : room;
        memcpy(line->text + line->length, text, k);
        line->length += k;
        text += k;
        n -= k;
    }
}

}  // namespace

int numtext_fixed(char* out, size_t size, double v, int decimals)
{
    if (!fixed_in_reach(v, decimals))
        return snprintf(out, size, "%.*f", decimals, v);
    char text[32];
    return put(out, size, text, fixed_text(text, v, decimals));
}

int numtext_int(char* out, size_t size, int64_t v)
{
    char text[24];
    return put(out, size, text, int_text(text, v));
}

int numtext_copy(char* out, size_t size, const char* text, size_t max_chars)
{
    const size_t n = strnlen(text, max_chars);
    return put(out, size, text, n);
}

void numline_text(NumLine* line, const char* text) { append(line, text, strlen(text)); }

void numline_int(NumLine* line, int64_t v)
{
    char text[24];
    append(line, text, int_text(text, v));
}

void numline_fixed(NumLine* line, double v, int decimals)
{
    if (!fixed_in_reach(v, decimals)) {
        char text[400];
        const int n = snprintf(text, sizeof text, "%.*f", decimals, v);
        if (n >= 0 && static_cast<size_t>(n) < sizeof text) {
            append(line, text, static_cast<size_t>(n));
            return;
        }
        // What the line already holds must go out before the direct printf, or the number would
        // appear ahead of it.
        numline_print(line);
        printf("%.*f", decimals, v);
        return;
    }
    char text[32];
    append(line, text, fixed_text(text, v, decimals));
}

void numline_print(NumLine* line)
{
    if (line->length > 0)
        (void)fwrite(line->text, 1, line->length, stdout);
    line->length = 0;
}
