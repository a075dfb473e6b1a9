// softid.h: the sensor type code and the sensor catalogue.
//
// A softid is the 16-bit code every stored measurement and every
// measurement point carries: the measurement kind in bits 8 to 15 (all
// kinds in use lie in bits 8 to 11, so the class softid & 0xF00 selects the
// measurement table) and the sensor model in the low byte.  The databases
// hold it as text "0x%04X".
//
// The text and name calls return static buffers that the next call of the
// same function overwrites; callers copy the text first.
#pragma once

#include <cstdint>

constexpr int SOFTID_TEXT_SIZE = 10;
constexpr int SENSOR_SHORT_NAME_SIZE = 24;  // the longest short name has 22 characters
constexpr int SENSOR_LONG_NAME_SIZE = 24;

// "0x%04X" of the code.
const char* convertSoftIdToString(uint32_t softid);
// The code read as a hexadecimal number (a leading "0x" allowed); 0 when a
// character from the third on is not a hexadecimal digit.
// The last text read and its code are kept (the state), so that the same
// text again is not read again.
uint32_t convertStringToSoftId(const char* text);
// Forgets the text kept.
void softid_reset();
// softid & 0xF00: 0x200 ultrasound basic, 0x300 and 0x400 ultrasound
// extended, 0x800 speed, 0x900 temperature, 0xA00 mass flow, 0xB00 humidity,
// 0xC00 accelerometer basic, 0xE00 accelerometer extended.
uint32_t getSoftIdClass(uint32_t softid);
// The short catalogue name (the name of a new end point); empty for a code
// the catalogue lacks.  The buffer (SENSOR_SHORT_NAME_SIZE bytes) is emptied
// at each call; a caller may copy a fallback name of at most 23 characters
// into it.
char* getSensorTypeShortName(uint32_t softid);
// The long catalogue name (the survey's messages); empty when unknown.
char* getSensorTypeLongName(uint32_t softid);
