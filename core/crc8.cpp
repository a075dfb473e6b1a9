// crc8.cpp: the 1-Wire CRC-8 and hex parsing.
#include "core/crc8.h"

#include <array>
#include <cstring>

namespace {

// CRC of each byte value: shift the byte out least significant bit first
// through the reflected polynomial 0x8C.
constexpr std::array<uint8_t, 256> make_table()
{
    std::array<uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
        uint8_t crc = static_cast<uint8_t>(v);
        // Traced for v = 1: 0x8C, 0x46, 0x23, 0x9D, 0xC2, 0x61, 0xBC, 0x5E, the last being the
        // value the static_assert below expects.
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint8_t>((crc & 1) ? (crc >> 1) ^ 0x8C : crc >> 1);
        t[v] = crc;
    }
    return t;
}
constexpr std::array<uint8_t, 256> crc8_table = make_table();
static_assert(crc8_table[1] == 0x5E);

}  // namespace

uint8_t crc8_dallas(const uint8_t* data, size_t n)
{
    // Cutting to eight bits keeps the uint8_t loop counter finite; 257 covers one byte.
    uint8_t count = static_cast<uint8_t>(n);
    uint8_t crc = 0;
    for (uint8_t i = 0; i < count; ++i)
        crc = crc8_table[crc ^ data[i]];
    return crc;
}

int hex_digit_value(char c)
{
    static const char letters[] = "aAbBcCdDeEfF";
    // strchr also finds the terminating zero, at position 12, which would give 16; the test on c
    // keeps that out.
    const char* p = c ? strchr(letters, c) : nullptr;
    return p ? 10 + static_cast<int>(p - letters) / 2 : 0;
}

uint32_t parse_hex(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    // "0x1F" starts at "1F" and gives 1 * 16 + 15 = 31; a lone "0" leaves no digits and gives 0.
    if (p[0] == '0')
        p += (p[1] == 'x' || p[1] == 'X') ? 2 : 1;
    uint32_t value = 0;
    for (; *p; ++p) {
        uint32_t digit;
        if (*p >= '0' && *p <= '9')
            digit = static_cast<uint32_t>(*p - '0');
        else if ((*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F'))
            digit = static_cast<uint32_t>(hex_digit_value(*p));
        else
            return 0;
        value = value * 16u + digit;
    }
    return value;
}
