// crc8.h: the 1-Wire CRC-8 and a parser of hexadecimal text.
//
// crc8_dallas is the Dallas/Maxim CRC-8 (polynomial x^8 + x^5 + x^4 + 1,
// least significant bit first, that is the reflected polynomial 0x8C,
// initial value 0, no final XOR) that closes the battery pack's charger
// record.  Only the low byte of the count is used, as the gauge's own
// routine does: a count of 256 covers no byte.  Check value: "123456789"
// gives 0xA1.
#pragma once

#include <cstddef>
#include <cstdint>

[[nodiscard]] uint8_t crc8_dallas(const uint8_t* data, size_t n);
// 10 + position / 2 of the character in "aAbBcCdDeEfF"; any other gives 0.
[[nodiscard]] int hex_digit_value(char c);
// A leading "0x", "0X" or single "0" is skipped; any character that is not
// a hexadecimal digit makes the result 0; the value wraps modulo 2^32.
[[nodiscard]] uint32_t parse_hex(const char* text);
