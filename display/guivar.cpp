// guivar.cpp: reading GUI variables and formatting numbers.  See guivar.h.
#include "display/guivar.h"

#include "display/structure.h"

#include <cmath>
#include <cstring>

// Reads typed variables as 32-bit integers and turns such integers into display text.
// Floating-point values are scaled by the current item's decimals, and the formatter puts the
// point back by the same count, so both steps need the same current item: 1.25 with one decimal is
// read as 13 and shown as 1.3. The size helper lets the reader refuse a type wider than its
// variable. The text goes into one shared buffer that the next formatting call overwrites.
char GuiLib_NumberText[GuiConst_NUMBER_TEXT_MAX + 1];

// Truncates toward zero into the i32 range; NaN gives 0.
static double trunc_saturated(double v)
{
    if (std::isnan(v))
        return 0.0;
    v = std::trunc(v);
    // Converting a double outside the i32 range to an integer is undefined in C++, so large values
    // and infinities stop at the limits here.
    if (v > 2147483647.0)
        return 2147483647.0;
    if (v < -2147483648.0)
        return -2147483648.0;
    return v;
}

template <typename Real>
static int32_t read_scaled(Real value, uint8_t decimals)
{
    Real scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= static_cast<Real>(10);
    const Real product = value * scale;
    // The tenfold product exposes the first dropped digit. For 1.25 with one decimal the truncated
    // values are 12 and 125; 125 - 120 = 5 is above 4, so the result becomes 13.
    const Real product10 = value * (scale * static_cast<Real>(10));
    const double v = trunc_saturated(static_cast<double>(product));
    const double next = trunc_saturated(static_cast<double>(product10));
    double result = v;
    // The next digit decides the rounding; near the i32 limits the tenfold
    // product saturates and the value stays as truncated.
    if (std::fabs(static_cast<double>(product10)) < 2147483647.0 && next - 10.0 * v > 4.0)
        result += 1.0;
    if (result > 2147483647.0)
        result = 2147483647.0;
    return static_cast<int32_t>(result);
}

// The value of a variable of type T, copied byte by byte (a damaged type
// may name a wider or more aligned type than the variable's own).
template <typename T>
static T read_as(const void* variable)
{
    T v;
    memcpy(&v, variable, sizeof v);
    return v;
}

// Returns 0 for input it cannot read, which a caller cannot tell from a stored zero.
int32_t GuiLib_ReadVariable(const void* variable, uint8_t type, uint16_t size)
{
    if (variable == nullptr || type > GuiVarType_DOUBLE)
        return 0;
    // Checked before any bytes are copied: a 4-byte type on a 2-byte variable gives 0 instead of
    // reading past its end.
    if (GuiLib_VariableValueSize(variable, type, size) > size)
        return 0;
    switch (type) {
    // Read as a byte, because a bool object holding anything but 0 or 1 is undefined to read.
    case GuiVarType_BOOL: return read_as<uint8_t>(variable) != 0 ? 1 : 0;
    case GuiVarType_U8: return read_as<uint8_t>(variable);
    case GuiVarType_S8: return read_as<int8_t>(variable);
    case GuiVarType_U16: return read_as<uint16_t>(variable);
    case GuiVarType_S16: return read_as<int16_t>(variable);
    // Values above 2147483647 leave as negative numbers with the same bits. GuiLib_FormatNumber
    // undoes this when given the same type: 4000000000 travels as -294967296.
    case GuiVarType_U32: return static_cast<int32_t>(read_as<uint32_t>(variable));
    case GuiVarType_S32: return read_as<int32_t>(variable);
    case GuiVarType_FLOAT: return read_scaled(read_as<float>(variable), GuiLib_CurItem.fmt_decimals);
    case GuiVarType_DOUBLE: return read_scaled(read_as<double>(variable), GuiLib_CurItem.fmt_decimals);
    default: return 0;
    }
}

// Empties the shared text so that a refused number does not leave the previous one standing, and
// gives callers the length 0 to return.
static uint8_t no_text()
{
    GuiLib_NumberText[0] = '\0';
    return 0;
}

// Appends the decimal digits of v to buf at n.
static int put_decimal(char* buf, int n, uint32_t v)
{
    // Ten places hold the largest value, 4294967295. The digits come out lowest first and are
    // copied back reversed; the do loop gives 0 its one digit. No terminator is written.
    char digits[10];
    int k = 0;
    do {
        digits[k++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (k > 0)
        buf[n++] = digits[--k];
    return n;
}

// Works in a fixed order: limit to the type's range, digits, decimal point, sign, field width.
// Later steps rely on the length n left by earlier ones. Returns the text length, 0 when the
// format is unknown or the text does not fit.
uint8_t GuiLib_FormatNumber(int32_t value, uint8_t type)
{
    const GuiItem& it = GuiLib_CurItem;
    bool negative = false;
    uint32_t magnitude = 0;
    int64_t v = value;
    // An out-of-range value shows the nearest limit, so 300 as U8 becomes 255.
    switch (type) {
    case GuiVarType_BOOL:
    case GuiVarType_U8: v = v < 0 ? 0 : (v > 255 ? 255 : v); break;
    case GuiVarType_S8: v = v < -128 ? -128 : (v > 127 ? 127 : v); break;
    case GuiVarType_U16: v = v < 0 ? 0 : (v > 65535 ? 65535 : v); break;
    case GuiVarType_S16: v = v < -32768 ? -32768 : (v > 32767 ? 32767 : v); break;
    case GuiVarType_U32: v = static_cast<uint32_t>(value); break;
    default: break;
    }
    if (type != GuiVarType_U32 && type != GuiVarType_BOOL && type != GuiVarType_U8 && type != GuiVarType_U16 && v < 0)
        negative = true;
    // The magnitude in 64 bits: negating the most negative i32 stays exact.
    magnitude = static_cast<uint32_t>(negative ? -v : v);

    char buf[40];
    int n = 0;
    switch (it.fmt_format) {
    case GuiFormat_DEC: n = put_decimal(buf, 0, magnitude); break;
    case GuiFormat_HEX: {
        static const char hex[] = "0123456789ABCDEF";
        uint32_t pattern = static_cast<uint32_t>(v);
        char digits[8];
        int k = 0;
        do {
            digits[k++] = hex[pattern & 0xF];
            pattern >>= 4;
        } while (pattern != 0);
        while (k > 0)
            buf[n++] = digits[--k];
        buf[n++] = 'h';
        break;
    }
    case GuiFormat_MMSS: {
        // Seconds: a negative count shows 0:00 rather than a garbled text.
        int64_t s = v < 0 ? 0 : v;
        // 5999 seconds is 99:59, the most that two minute digits can show.
        if (s > 5999)
            s = 5999;
        negative = false;
        // Below 600 seconds the minutes have one digit, so 75 becomes 01:15 with the flag and 1:15
        // without it.
        if ((it.flags & GuiItemFlag_ZEROS) && s < 600)
            buf[n++] = '0';
        n = put_decimal(buf, n, static_cast<uint32_t>(s / 60));
        buf[n++] = ':';
        if (s % 60 <= 9)
            buf[n++] = '0';
        n = put_decimal(buf, n, static_cast<uint32_t>(s % 60));
        break;
    }
    default: return no_text();
    }
    const int d = it.fmt_decimals;
    if (d > 0) {
        if (d + 1 > GuiConst_NUMBER_TEXT_MAX)
            return no_text();
        // Guarantees a digit before the point: 5 with two decimals is padded to 005 and then
        // becomes 0.05.
        if (n < d + 1) {
            const int pad = d + 1 - n;
            memmove(buf + pad, buf, static_cast<size_t>(n));
            memset(buf, '0', static_cast<size_t>(pad));
            n = d + 1;
        }
        if (n + 1 > GuiConst_NUMBER_TEXT_MAX)
            return no_text();
        // Shifts the last d digits right by one and puts the point in the gap, so 1234 with two
        // decimals becomes 12.34.
        memmove(buf + n - d + 1, buf + n - d, static_cast<size_t>(d));
        buf[n - d] = '.';
        ++n;
    }
    bool has_sign = false;
    // Added after the zero padding, so the sign stands in front of it, as in -0.05. With the sign
    // flag, zero gets a plus.
    if (negative || (it.flags & GuiItemFlag_SIGN)) {
        if (n + 1 > GuiConst_NUMBER_TEXT_MAX)
            return no_text();
        memmove(buf + 1, buf, static_cast<size_t>(n));
        buf[0] = negative ? '-' : '+';
        ++n;
        has_sign = true;
    }
    const int w = it.fmt_width;
    if (w > 0) {
        if (w > GuiConst_NUMBER_TEXT_MAX)
            return no_text();
        char field[GuiConst_NUMBER_TEXT_MAX + 1];
        // A number too long for its field shows as dashes, not as cut digits that could be
        // misread: 12345 in width 4 gives ----.
        if (n > w) {
            memset(field, '-', static_cast<size_t>(w));
            n = w;
        } else if (it.flags & GuiItemFlag_ZEROS) {
            // The sign stays ahead of the filling zeros: -42 in width 6 becomes -00042.
            const int lead = has_sign ? 1 : 0;
            if (lead)
                field[0] = buf[0];
            const int digits = n - lead;
            memset(field + lead, '0', static_cast<size_t>(w - lead - digits));
            memcpy(field + w - digits, buf + lead, static_cast<size_t>(digits));
            n = w;
        } else {
            int before = 0;
            switch (it.fmt_alignment) {
            case GuiFormatAlign_LEFT: before = 0; break;
            // An odd remainder puts the extra space on the right.
            case GuiFormatAlign_CENTER: before = (w - n) / 2; break;
            case GuiFormatAlign_RIGHT: before = w - n; break;
            default: before = -1; break;  // alignment 3 pads nothing
            }
            if (before < 0) {
                memcpy(field, buf, static_cast<size_t>(n));
            } else {
                memset(field, ' ', static_cast<size_t>(w));
                memcpy(field + before, buf, static_cast<size_t>(n));
                n = w;
            }
        }
        memcpy(buf, field, static_cast<size_t>(n));
    }
    if (n > GuiConst_NUMBER_TEXT_MAX)
        return no_text();
    // The length was checked just above, so the terminator fits into the buffer's extra byte.
    memcpy(GuiLib_NumberText, buf, static_cast<size_t>(n));
    GuiLib_NumberText[n] = '\0';
    return static_cast<uint8_t>(n);
}

// Numeric types have fixed sizes whatever the arguments are. A string counts its text plus
// terminator.
uint16_t GuiLib_VariableValueSize(const void* variable, uint8_t type, uint16_t size)
{
    switch (type) {
    case GuiVarType_BOOL:
    case GuiVarType_U8:
    case GuiVarType_S8: return 1;
    case GuiVarType_U16:
    case GuiVarType_S16: return 2;
    case GuiVarType_U32:
    case GuiVarType_S32:
    case GuiVarType_FLOAT: return 4;
    case GuiVarType_DOUBLE: return 8;
    case GuiVarType_STRING: {
        if (variable == nullptr || size == 0)
            return 0;
        uint16_t bound = size < GuiConst_TEXTVAR_MAX + 1 ? size : GuiConst_TEXTVAR_MAX + 1;
        // Scanning stops one byte before the bound, so the result stays within it even without a
        // terminator. With size 10 and a larger text limit, ABC gives 4 and ten nonzero bytes give
        // 10.
        return static_cast<uint16_t>(strnlen(static_cast<const char*>(variable), bound - 1u) + 1);
    }
    default: return 0;
    }
}
