// sensor_models.h: the sensor models by name, in two kinds of number.
//
// A channel record's `type` is the sensor type id that the detection gives:
// the id byte of a smart sensor's memory, the type of a resistor-coded
// class, 0x80 for an accelerometer.  A sensor type code (softid) names the
// model in its low byte instead, numbered differently.  The two are kept in
// two enumerations so that one is never compared with the other:
//
//   resistor_sensor2.type == SensorTypeId::Orvask5         compiles
//   softid_model(code) == SensorModelByte::Orvask5         compiles
//   resistor_sensor2.type == SensorModelByte::Orvask5      does not
//   uint8_t low byte == SensorTypeId::Orvask5              does not
//
// A type id compares with an int32_t only (the field's own width); any
// other integer type is refused at compile time.
#pragma once

#include <cstdint>

// Sensor type ids (the `type` of a channel record).
enum class SensorTypeId : int32_t {
    None = 0,
    Sonvek54 = 6,  // resistor-coded, class 'g'
    Sonvek53 = 7,  // class 'h'
    Sonvek55 = 8,  // class 'i'
    Sonvek56 = 9,  // class 'j'
    Sonvek52 = 10,  // external ultrasound input, class 'k'
    MassFlow = 17,  // Flenvo5, smart; the range type names the model
    Sonvek57 = 18,  // class 'n'
    ThermocoupleIf = 19,  // thermocouple interface, smart
    SoundLevel = 20,  // dBA sensor, smart
    Type23 = 23,  // allowed on socket 2, never produced
    ContactProbe = 22,  // Gorvel4, smart
    Tivmar5K20 = 26,
    Tivmar5W = 27,
    Tivmar5K40 = 28,
    Tivmar5K60 = 29,
    Tivmar5KX = 30,
    Humidity = 31,
    Kembli5 = 32,
    Type34 = 34,  // read from a memory, no screen of its own
    Sonar = 36,  // class 'm'
    Orvask5 = 37,
    Orvask7 = 38,
    Kembli7 = 39,
    Accelerometer41 = 41,  // accelerometer ids that no detection produces
    Accelerometer49 = 49,
    Accelerometer50 = 50,
    Tivmar7K20 = 58,
    Tivmar7W = 59,
    Tivmar7K40 = 60,
    Tivmar7K60 = 61,
    Tivmar7KX = 62,
    Unctor5 = 63,  // lubrication sensor
    Zintar5 = 64,  // trigger sensor, class 'o'
    Prevna7 = 65,
    Kolvat5 = 128,  // accelerometer, class 'l' (0x80)
    Dweln73 = 145,  // black tank probe (smart; class 'p' gives it too)
    Dweln78 = 146,  // red tank probe (smart; class 'q' gives it too)
};

// The sensor model in the low byte of a sensor type code.  In the
// ultrasound kinds the low byte names the model below; the other kinds
// number their own models from 0x01.
enum class SensorModelByte : uint8_t {
    None = 0x00,
    Sonvek52 = 0x01,
    Sonvek53 = 0x02,
    Sonvek54 = 0x03,
    Sonvek55 = 0x04,
    Sonvek56 = 0x05,
    Sonvek57 = 0x06,  // a channel code only, not catalogued
    Kembli5 = 0x08,
    ContactProbe = 0x09,  // a channel code only (smart type 22)
    Sonvek50 = 0x0A,  // the internal ultrasound sensor
    Orvask5 = 0x0B,
    Tivmar5K20 = 0x0C,
    Tivmar5W = 0x0D,
    Tivmar5K40 = 0x0E,
    Tivmar5K60 = 0x0F,
    Tivmar5KX = 0x10,
    Orvask7 = 0x11,
    Dweln73 = 0x12,
    Dweln78 = 0x13,
    Tivmar7K20 = 0x14,
    Tivmar7K40 = 0x15,
    Tivmar7K60 = 0x16,
    Tivmar7KX = 0x17,
    Gorvel42 = 0x19,
    Kembli7 = 0x20,
    Tivmar7W = 0x21,
    Unctor5 = 0x22,
    Gorvel43 = 0x29,
    Gorvel44 = 0x39,
};

constexpr int32_t type_id(SensorTypeId t) { return static_cast<int32_t>(t); }
constexpr uint8_t low_byte(SensorModelByte m) { return static_cast<uint8_t>(m); }
constexpr SensorModelByte softid_model(uint32_t softid) { return static_cast<SensorModelByte>(softid & 0xFFu); }

constexpr bool operator==(int32_t type, SensorTypeId t) { return type == static_cast<int32_t>(t); }
template <typename T>
bool operator==(T, SensorTypeId) = delete;
template <typename T>
bool operator==(T, SensorModelByte) = delete;
