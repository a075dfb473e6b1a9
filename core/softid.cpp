// softid.cpp: sensor type code text, class and catalogue names.
#include "core/softid.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct CatalogueEntry {
    // The lookup compares this with a 32-bit code without cutting that code down, so 0x10201 does
    // not match the entry 0x0201.
    uint16_t softid;
    // A string literal, so nothing is owned or freed. With its terminator it must fit the 24-byte
    // name buffers, or the copy handed out is cut short.
    const char* name;
};
// Short names: exact codes, in code order.  The contact probes' static
// names have no suffix; 0x0417 has the stem "Tivmar7Q_KX".
constexpr CatalogueEntry short_catalogue[] = {
    {0x0201, "Sonvek52(ST-Ht)"},
    {0x0202, "Sonvek53(ST-Ht)"},
    {0x0203, "Sonvek54(ST-Ht)"},
    {0x0204, "Sonvek55(ST-Ht)"},
    {0x0205, "Sonvek56(ST-Ht)"},
    {0x0208, "Kembli5(ST-Ht)"},
    {0x020A, "Sonvek50(ST-Ht)"},
    {0x020B, "Orvask5(ST-Ht)"},
    {0x020C, "Tivmar5K20(ST-Ht)"},
    {0x020D, "Tivmar5W(ST-Ht)"},
    {0x020E, "Tivmar5K40(ST-Ht)"},
    {0x020F, "Tivmar5K60(ST-Ht)"},
    {0x0210, "Tivmar5KX(ST-Ht)"},
    {0x0211, "Orvask7(ST-Ht)"},
    {0x0212, "Dweln73(Ref)"},
    {0x0213, "Dweln78(Ref)"},
    {0x0214, "Tivmar7K20(ST-Ht)"},
    {0x0215, "Tivmar7K40(ST-Ht)"},
    {0x0216, "Tivmar7K60(ST-Ht)"},
    {0x0217, "Tivmar7KX(ST-Ht)"},
    {0x0219, "Gorvel42"},
    {0x0220, "Kembli7(ST-Ht)"},
    {0x0221, "Tivmar7W(ST-Ht)"},
    {0x0222, "Unctor5(ST-Ht)"},
    {0x0229, "Gorvel43"},
    {0x0239, "Gorvel44"},
    {0x0301, "Sonvek52(DY-Ht)"},
    {0x0302, "Sonvek53(DY-Ht)"},
    {0x0303, "Sonvek54(DY-Ht)"},
    {0x0304, "Sonvek55(DY-Ht)"},
    {0x0305, "Sonvek56(DY-Ht)"},
    {0x0308, "Kembli5(DY-Ht)"},
    {0x030A, "Sonvek50(DY-Ht)"},
    {0x030B, "Orvask5(DY-Ht)"},
    {0x030C, "Tivmar5K20(DY-Ht)"},
    {0x030D, "Tivmar5W(DY-Ht)"},
    {0x030E, "Tivmar5K40(DY-Ht)"},
    {0x030F, "Tivmar5K60(DY-Ht)"},
    {0x0310, "Tivmar5KX(DY-Ht)"},
    {0x0311, "Orvask7(DY-Ht)"},
    {0x0312, "Dweln73(Wave)"},
    {0x0313, "Dweln78(Wave)"},
    {0x0314, "Tivmar7K20(DY-Ht)"},
    {0x0315, "Tivmar7K40(DY-Ht)"},
    {0x0316, "Tivmar7K60(DY-Ht)"},
    {0x0317, "Tivmar7KX(DY-Ht)"},
    {0x0319, "Gorvel42(DY-Ht)"},
    {0x0320, "Kembli7(DY-Ht)"},
    {0x0321, "Tivmar7W(DY-Ht)"},
    {0x0322, "Unctor5(DY-Ht)"},
    {0x0329, "Gorvel43(DY-Ht)"},
    {0x0339, "Gorvel44(DY-Ht)"},
    {0x0401, "Sonvek52(DY-Rw)"},
    {0x0402, "Sonvek53(DY-Rw)"},
    {0x0403, "Sonvek54(DY-Rw)"},
    {0x0404, "Sonvek55(DY-Rw)"},
    {0x0405, "Sonvek56(DY-Rw)"},
    {0x0408, "Kembli5(DY-Rw)"},
    {0x040A, "Sonvek50(DY-Rw)"},
    {0x040C, "Tivmar5K20(DY-Rw)"},
    {0x040D, "Tivmar5W(DY-Rw)"},
    {0x040E, "Tivmar5K40(DY-Rw)"},
    {0x040F, "Tivmar5K60(DY-Rw)"},
    {0x0410, "Tivmar5KX(DY-Rw)"},
    {0x0411, "Orvask7(DY-Rw)"},
    {0x0412, "Dweln73(Wave)"},
    {0x0413, "Dweln78(Wave)"},
    {0x0414, "Tivmar7K20(DY-Rw)"},
    {0x0415, "Tivmar7K40(DY-Rw)"},
    {0x0416, "Tivmar7K60(DY-Rw)"},
    {0x0417, "Tivmar7Q_KX(DY-Rw)"},
    {0x0420, "Kembli7(DY-Rw)"},
    {0x0421, "Tivmar7W(DY-Rw)"},
    {0x0512, "Dweln73"},
    {0x0513, "Dweln78"},
    {0x0601, "Folmek4(ST-Ht)"},
    {0x0612, "Dweln73(Test)"},
    {0x0613, "Dweln78(Test)"},
    {0x0701, "Folmek4(DY-Ht)"},
    {0x0802, "Tachvo6"},
    {0x0901, "Thermocouple IF"},
    {0x0902, "Ostrel4"},
    {0x0903, "Ostrel7"},
    {0x0A01, "Flenvo5Qal3"},
    {0x0A02, "Flenvo5Qal5"},
    {0x0A03, "Flenvo5Qal7"},
    {0x0A04, "Flenvo5Qir4"},
    {0x0A05, "Flenvo5Qir6"},
    {0x0B01, "Nivlo5"},
    {0x0C01, "Kolvat5[10-1k](ST-Rw)"},
    {0x0C02, "Kolvat5[10-10k](ST-Rw)"},
    {0x0E01, "Kolvat5[10-1k](DY-Rw)"},
    {0x0E02, "Kolvat5[10-10k](DY-Rw)"},
};

// Long names: exact codes, in code order.
constexpr CatalogueEntry long_catalogue[] = {
    {0x0201, "Ext. lemo to bnc"},
    {0x0202, "Ext. Closed 8mm"},
    {0x0203, "Ext. Closed 18mm"},
    {0x0204, "Ext. Open 10mm"},
    {0x0205, "Ext. Open 16mm"},
    {0x0208, "Kembli5"},
    {0x020A, "Internal us"},
    {0x020B, "Parabolic Orvask5"},
    {0x020C, "Needle Tivmar5-K20"},
    {0x020D, "Threaded Tivmar5"},
    {0x020E, "Needle Tivmar5-K40"},
    {0x020F, "Needle Tivmar5-K60"},
    {0x0210, "Needle Tivmar5-CUST"},
    {0x0211, "Parabolic Orvask7"},
    {0x0212, "QVK black"},
    {0x0213, "QVK red"},
    {0x0214, "Needle Tivmar7-K20"},
    {0x0215, "Needle Tivmar7-K40"},
    {0x0216, "Needle Tivmar7-K60"},
    {0x0217, "Needle Tivmar7KX"},
    {0x0220, "Kembli7"},
    {0x0221, "Needle Tivmar7W"},
    {0x0222, "Unctor5"},
    {0x0301, "Ext. lemo to bnc"},
    {0x0302, "Ext. Closed 8mm"},
    {0x0303, "Ext. Closed 18mm"},
    {0x0304, "Ext. Open 10mm"},
    {0x0305, "Ext. Open 16mm"},
    {0x0308, "Kembli5"},
    {0x030A, "Internal us"},
    {0x030B, "Parabolic Orvask5"},
    {0x030C, "Needle Tivmar5-K20"},
    {0x030D, "Threaded Tivmar5"},
    {0x030E, "Needle Tivmar5-K40"},
    {0x030F, "Needle Tivmar5-K60"},
    {0x0310, "Needle Tivmar5-CUST"},
    {0x0311, "Parabolic Orvask7"},
    {0x0312, "QVK black"},
    {0x0313, "QVK red"},
    {0x0314, "Needle Tivmar7-K20"},
    {0x0315, "Needle Tivmar7-K40"},
    {0x0316, "Needle Tivmar7-K60"},
    {0x0317, "Needle Tivmar7KX"},
    {0x0320, "Kembli7"},
    {0x0321, "Needle Tivmar7W"},
    {0x0322, "Unctor5"},
    {0x0401, "Ext. lemo to bnc"},
    {0x0402, "Ext. Closed 8mm"},
    {0x0403, "Ext. Closed 18mm"},
    {0x0404, "Ext. Open 10mm"},
    {0x0405, "Ext. Open 16mm"},
    {0x0408, "Kembli5"},
    {0x040A, "Internal us"},
    {0x040C, "Needle Tivmar5-K20"},
    {0x040D, "Threaded Tivmar5"},
    {0x040E, "Needle Tivmar5-K40"},
    {0x040F, "Needle Tivmar5-K60"},
    {0x0410, "Needle Tivmar5-CUST"},
    {0x0411, "Parabolic Orvask7"},
    {0x0412, "QVK black"},
    {0x0413, "QVK red"},
    {0x0414, "Needle Tivmar7-K20"},
    {0x0415, "Needle Tivmar7-K40"},
    {0x0416, "Needle Tivmar7-K60"},
    {0x0417, "Needle Tivmar7KX"},
    {0x0420, "Kembli7"},
    {0x0421, "Needle Tivmar7W"},
    {0x0422, "Unctor5"},
    {0x0802, "Int. RPM"},
    {0x0903, "Int. PIR"},
    {0x0A01, "MassFlow Qal3"},
    {0x0A02, "MassFlow Qal5"},
    {0x0A03, "MassFlow Qal7"},
    {0x0A04, "MassFlow Qir4"},
    {0x0A05, "MassFlow Qir6"},
    {0x0B01, "Humidity"},
    {0x0C01, "Kolvat 5 [10-1k]"},
    {0x0C02, "Kolvat 5 [10-10k]"},
    {0x0E01, "Kolvat 5 [10-1k]"},
    {0x0E02, "Kolvat 5 [10-10k]"},
};

// A 16-bit code needs 7 bytes here: "0x", four digits and the terminator. Up to seven digits fit.
char softid_text[SOFTID_TEXT_SIZE];

// The last text read into a code, and the code: the rows of a list mostly
// carry one sensor type, so that its text is read once and not on every
// row.  A text as long as the record's or longer is read every time.
struct LastTextRead {
    // Holds the terminator too, so the longest text kept has 9 characters.
    char text[SOFTID_TEXT_SIZE];  // "" when nothing is kept
    uint32_t softid;
};
// Starts out with an empty text, which no lookup matches, so the first text is always read.
LastTextRead last_read{};

// The text must end in a zero byte at n, because strtol gets no length. An empty text skips the
// loop and gives 0.
uint32_t read_softid_text(const char* text, size_t n)
{
    // strtol alone would stop quietly at a bad character and return the digits before it: "0x02G1"
    // would give 2 where this check gives 0. The first two characters are left out because the
    // second may be the "x". The cast is needed because isxdigit is undefined for negative char
    // values.
    for (size_t i = 2; i < n; ++i)
        if (!isxdigit(static_cast<unsigned char>(text[i])))
            return 0;
    // Base 16 takes the digits with or without the prefix, so "0x0201" and "0201" both give 513.
    return static_cast<uint32_t>(strtol(text, nullptr, 16));
}
// The short and the long name have separate buffers, so a caller can hold one of each at the same
// time.
char short_name[SENSOR_SHORT_NAME_SIZE];
char long_name[SENSOR_LONG_NAME_SIZE];

// The array length is deduced, so one function serves both tables. The search runs from the front
// and does not rely on the code order; with a duplicate code the earlier entry would win.
template <size_t N>
void look_up(const CatalogueEntry (&catalogue)[N], uint32_t softid, char* buffer, size_t size)
{
    // Emptied before the search, so that an unknown code leaves "" and not the name of the
    // previous call or a fallback that a caller wrote there.
    buffer[0] = 0;
    for (const CatalogueEntry& e : catalogue)
        if (e.softid == softid) {
            // The copy is bounded by size and always terminated. The longest short name,
            // "Kolvat5[10-10k](ST-Rw)", takes 23 of the 24 bytes.
            snprintf(buffer, size, "%s", e.name);
            return;
        }
}

}  // namespace

// Stops the build when an entry is added or lost without this count being changed too. It checks
// neither the order nor the uniqueness of the codes.
static_assert(sizeof short_catalogue / sizeof short_catalogue[0] == 93);
static_assert(sizeof long_catalogue / sizeof long_catalogue[0] == 80);

// Codes are padded to four upper-case digits, so 0x201 becomes "0x0201", and convertStringToSoftId
// turns that back into the same number.
const char* convertSoftIdToString(uint32_t softid)
{
    snprintf(softid_text, sizeof softid_text, "0x%04X", softid);
    return softid_text;
}

// A null, empty or malformed text gives 0, just as "0x0000" does, so the result alone does not
// tell them apart. The kept text is shared state without a lock, so calls must not overlap between
// threads.
uint32_t convertStringToSoftId(const char* text)
{
    if (!text)
        return 0;
    // Looks at no more than 10 bytes. A result of 10 means no terminator was found among them, so
    // the text cannot be kept.
    const size_t n = strnlen(text, sizeof last_read.text);
    // Such a text is read over its full length and leaves the kept one as it was.
    if (n == sizeof last_read.text)
        return read_softid_text(text, strlen(text));
    // Comparing n + 1 bytes takes in the terminator, so "0x02" does not match a kept "0x0201". The
    // match is exact: "0x020a" after "0x020A" is read again, with the same result.
    if (n > 0 && memcmp(text, last_read.text, n + 1) == 0)
        return last_read.softid;
    // The code of a malformed text, 0, is kept as well, so a repeated bad text is not scanned
    // again.
    last_read.softid = read_softid_text(text, n);
    // Text and code must be replaced together, or the next match would return the code of another
    // text. The terminator is copied because the comparison above relies on it.
    memcpy(last_read.text, text, n + 1);
    return last_read.softid;
}

// Conversion results do not depend on this; the next text is merely read afresh.
void softid_reset() { last_read = LastTextRead{}; }

// Drops the model byte and everything above bit 11: 0x0417 gives 0x400.
uint32_t getSoftIdClass(uint32_t softid) { return softid & 0xF00; }

// The result is never null; an unknown code such as 0x040B gives "". It is writable so that a
// caller can put its own name there, which lasts until the next call.
char* getSensorTypeShortName(uint32_t softid)
{
    look_up(short_catalogue, softid, short_name, sizeof short_name);
    return short_name;
}

// The two catalogues do not cover the same codes: 0x0219 has only a short name and 0x0422 only a
// long one, so an empty result here does not mean that the short name is empty too.
char* getSensorTypeLongName(uint32_t softid)
{
    look_up(long_catalogue, softid, long_name, sizeof long_name);
    return long_name;
}
