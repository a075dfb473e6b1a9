// The sensor models by type id and by code low byte: the two never compare.
#include "state/sensor_models.h"

#include <gtest/gtest.h>

namespace {

// Checks at compile time which operand types `==` accepts, then at run time the numbers behind the
// enumerators; a pair with no usable `==` makes the requires expression false rather than
// ill-formed, so refusals can be asserted too.
template <typename A, typename B>
constexpr bool comparable = requires(A a, B b)
{
    a == b;
};

static_assert(comparable<int32_t, SensorTypeId>);
static_assert(comparable<SensorTypeId, int32_t>);
static_assert(comparable<SensorModelByte, SensorModelByte>);
static_assert(!comparable<int32_t, SensorModelByte>);
// Unsigned integers are refused although they convert to int32_t, so a raw code byte cannot slip
// in as a type id.
static_assert(!comparable<uint8_t, SensorTypeId>);
static_assert(!comparable<uint32_t, SensorTypeId>);
static_assert(!comparable<SensorTypeId, SensorModelByte>);
static_assert(!comparable<uint8_t, SensorModelByte>);

TEST(SensorModels, TypeIdsAndLowBytesAreTheirOwnNumbers)
{
    EXPECT_EQ(type_id(SensorTypeId::Orvask5), 37);
    EXPECT_EQ(type_id(SensorTypeId::Orvask7), 38);
    EXPECT_EQ(type_id(SensorTypeId::Dweln73), 145);
    EXPECT_EQ(type_id(SensorTypeId::Kolvat5), 0x80);
    EXPECT_EQ(low_byte(SensorModelByte::Sonvek50), 0x0A);
    EXPECT_EQ(low_byte(SensorModelByte::Orvask5), 0x0B);
    EXPECT_EQ(low_byte(SensorModelByte::Dweln73), 0x12);
    const int32_t type = 38;
    EXPECT_TRUE(type == SensorTypeId::Orvask7);
    EXPECT_FALSE(type == SensorTypeId::Orvask5);
    EXPECT_TRUE(softid_model(0x020B) == SensorModelByte::Orvask5);
    EXPECT_TRUE(softid_model(0x0311) == SensorModelByte::Orvask7);
    // 0x26 is 38, the type id of Orvask7, yet as a low byte it must not match that model, whose
    // byte is 0x11.
    EXPECT_FALSE(softid_model(0x0226) == SensorModelByte::Orvask7);
}

}  // namespace
