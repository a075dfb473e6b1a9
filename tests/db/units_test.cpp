// Display units on real database files.
#include "db/units.h"

#include "db_fixture.h"

#include <cstring>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;

class UnitsTest : public DbTest {};

// ConvertQty computes qty * a + b and then formats, while FormatQtyWithUnit formats the quantity
// as it stands. For the ounces, 100 * 0.03527 + 1 = 4.527 is shown as 4.53oz, but formatting alone
// gives 100.00oz. A unit_value of 0 means one decimal and a space before the unit, 1 means two
// decimals and no space.
TEST_F(UnitsTest, ConvertsAndFormatsEachQuantity)
{
    struct Case {
        const char* name;
        float a, b;
        int value;
        const char* text;
        float qty;
        float converted;
        const char* shown;
        const char* formatted;  // FormatQtyWithUnit of qty itself
    } cases[] = {
        {"grams, one decimal", 1, 0, 0, "g", 12.345f, 12.3f, "12.3 g", "12.3 g"},
        {"grams, two decimals", 1, 0, 1, "g", 12.345f, 12.35f, "12.35g", "12.35g"},
        {"kilograms from grams", 0.001f, 0, 0, "kg", 2500, 2.5f, "2.5 kg", "2500.0 kg"},
        {"ounces with offset", 0.03527f, 1, 1, "oz", 100, 4.53f, "4.53oz", "100.00oz"},
        {"whole value, two decimals", 1, 0, 1, "cm3", 3, 3.0f, "3.00cm3", "3.00cm3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitSetting u{};
        u.unit_factor_a = c.a;
        u.unit_factor_b = c.b;
        u.unit_value = c.value;
        snprintf(u.unit_text, sizeof u.unit_text, "%s", c.text);
        // The number itself is rounded, not just its text: 12.345 becomes 12.3 with one decimal.
        EXPECT_FLOAT_EQ(ConvertQtyValue(u, c.qty), c.converted);
        EXPECT_STREQ(ConvertQty(u, c.qty), c.shown);
        EXPECT_STREQ(FormatQtyWithUnit(u, c.qty), c.formatted);
    }
}

TEST_F(UnitsTest, ReadsTheRowOfItsTypeInEitherAccessMode)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        exec_sql(db,
                 "insert into tbl_mast_unit values (3, 'a unit text longer than thirty-one characters', 0.5, "
                 "1.5, 1), (4, NULL, 2, 0, 0);");
        if (mode == 2)
            lend_storage();
        UnitSetting u{};
        ASSERT_EQ(getUnitSetting(3, db, &u), 1);
        // The text in the row is longer, so it is cut to 31 characters and the row is still
        // accepted.
        EXPECT_EQ(strlen(u.unit_text), 31u);
        EXPECT_EQ(std::string(u.unit_text), std::string("a unit text longer than thirty-one characters").substr(0, 31));
        EXPECT_FLOAT_EQ(u.unit_factor_a, 0.5f);
        EXPECT_FLOAT_EQ(u.unit_factor_b, 1.5f);
        EXPECT_EQ(u.unit_value, 1);
        ASSERT_EQ(getUnitSetting(4, db, &u), 1);
        // A NULL text must empty the field. The same record still held the long text of type 3,
        // which would otherwise show up as the unit of type 4.
        EXPECT_STREQ(u.unit_text, "");
        EXPECT_EQ(u.unit_value, 0);

        // Filled with values found in neither row, so that a write by a failed lookup would be
        // seen.
        UnitSetting untouched{7, "mm", 9, 8};
        // A missing row also returns 1 and leaves the record alone. The result does not say
        // whether a unit was found, so a caller has to fill in its defaults beforehand; 0 is kept
        // for a failed query.
        EXPECT_EQ(getUnitSetting(99, db, &untouched), 1);  // no row for the type
        EXPECT_STREQ(untouched.unit_text, "mm");
        EXPECT_EQ(untouched.unit_value, 7);
        exec_sql(db, "drop table tbl_mast_unit;");
        EXPECT_EQ(getUnitSetting(3, db, &untouched), 0);  // no table
        EXPECT_STREQ(untouched.unit_text, "mm");
    }
}
