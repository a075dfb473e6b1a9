// The IIR filter bank: the coefficient order, the read-back verify, the
// filter ids.
#include "drivers/iir.h"
#include "drivers/sim_fixture.h"

#include <cstring>

namespace {

// Opening the bank also opens the AC converter client, and the process would end if that failed.
// Each test starts with the bank open and no coefficient stored yet; what it loads is then
// compared with the simulation's list of stores.
class IirTest : public SimBoardTest {
protected:
    void SetUp() override
    {
        SimBoardTest::SetUp();
        ASSERT_EQ(iir_open(), 0);
    }
    void TearDown() override { (void)iir_close(); }
};

// Filter 219 as the FPGA receives it: address and value of each store.
TEST_F(IirTest, Filter219IsWrittenInItsOrder)
{
    std::string out = stdout_of([] { EXPECT_EQ(iir_load_coefficients(219), 0); });
    EXPECT_EQ(out, "load iir Filter  Number(219) \n  IIR FILLTER WRITE OK !!! \n");
    // Three groups of six start at addresses 0, 8 and 16, and address 7 comes last: 3 * 6 + 1 = 19
    // stores. Addresses 6, 14 and 15 are not written.
    const std::vector<std::pair<int, int>> expected = {
        {0, 397},   {1, 16384},   {2, 0},       {3, -16384},  {4, -17806}, {5, 15981}, {8, 397},
        {9, 16384}, {10, 0},      {11, -16384}, {12, -18946}, {13, 15993}, {16, 393},  {17, 16384},
        {18, 0},    {19, -16384}, {20, -18164}, {21, 15599},  {7, 16384},
    };
    const auto& stores = sim_iir_stores();
    // Fatal, because the loop indexes the stores by the length of the expected list.
    ASSERT_EQ(stores.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(stores[i].address, expected[i].first) << i;
        EXPECT_EQ(stores[i].value, expected[i].second) << i;
    }
    EXPECT_EQ(iir_get_current_filter(), 219);
}

// A cell that never holds its value: ten tries, the message, the load
// fails and the filter is not taken as loaded, so the next load writes.
TEST_F(IirTest, ReadBackMismatchGivesUpAfterTenTries)
{
    // Another filter is loaded first, so that a wrong change of the current filter to 219 would
    // show.
    ASSERT_EQ(iir_load_coefficients(214), 0);
    sim_iir_corrupt(12, true);
    std::string out = stdout_of([] { EXPECT_EQ(iir_load_filter(219), -1); });
    // -18946 and -19202 differ by 256, a single bit of the stored value.
    EXPECT_TRUE(has(out, " Error when try to Write Coeff (-18946) but Read Coeff (-19202) at address 12 \n ")) << out;
    EXPECT_TRUE(has(out, "  Error When try to Load IIR FIlter coeef !!! "));
    EXPECT_TRUE(has(out, "ERROR: iir_load_filter: filter not change!\n"));
    size_t at12 = 0;
    for (const SimIirStore& s : sim_iir_stores())
        at12 += s.address == 12 && s.value == -18946;
    EXPECT_EQ(at12, 10u);
    EXPECT_NE(iir_get_current_filter(), 219);

    sim_iir_corrupt(12, false);
    size_t before = sim_iir_stores().size();
    EXPECT_EQ(iir_load_filter(219), 0);
    // All 19 coefficients are written again; a filter wrongly noted as current would have been
    // skipped with none.
    EXPECT_EQ(sim_iir_stores().size() - before, 19u);
    EXPECT_EQ(iir_get_current_filter(), 219);
}

TEST_F(IirTest, StrobeIsClearedAfterEachCoefficient)
{
    ASSERT_EQ(iir_write_coefficient(3, -5), 0);
    // The last write puts 0 into the strobe register. The coefficient is still there afterwards,
    // with its sign.
    EXPECT_EQ(sim_window_writes().back().offset, 0x30Cu);
    EXPECT_EQ(sim_window_writes().back().value, 0u);
    EXPECT_EQ(sim_iir_coefficient(3), -5);
}

// Every measurement screen loads its filter again; the simulated bank works
// out the noise gain of a memory once, and anew when the memory changes.
TEST_F(IirTest, NoiseGainIsWorkedOutOnceAMemory)
{
    ASSERT_EQ(iir_load_coefficients(219), 0);
    const double g219 = sim_iir_noise_gain();
    const unsigned reckoned = sim_iir_noise_reckonings();
    ASSERT_EQ(iir_load_coefficients(219), 0);
    EXPECT_EQ(sim_iir_noise_gain(), g219);
    EXPECT_EQ(sim_iir_noise_reckonings(), reckoned);

    ASSERT_EQ(iir_load_coefficients(214), 0);
    const double g214 = sim_iir_noise_gain();
    EXPECT_NE(g214, g219);
    EXPECT_EQ(sim_iir_noise_reckonings(), reckoned + 1);
    ASSERT_EQ(iir_load_coefficients(219), 0);
    EXPECT_EQ(sim_iir_noise_gain(), g219);
    // Going back to 219 counts once more: only the result for the present memory is kept, not one
    // for each filter seen before.
    EXPECT_EQ(sim_iir_noise_reckonings(), reckoned + 2);
}

TEST_F(IirTest, FilterIds)
{
    ASSERT_EQ(iir_load_coefficients(219), 0);
    size_t before = sim_iir_stores().size();
    EXPECT_EQ(iir_load_filter(219), 0);  // current: nothing written
    EXPECT_EQ(sim_iir_stores().size(), before);
    // The two loaders accept different ids: 221 has a record and loads by its coefficients, yet
    // iir_load_filter refuses it.
    std::string out = stdout_of([] { EXPECT_EQ(iir_load_filter(221), -1); });
    EXPECT_EQ(out, "ERROR: iir_load_filter: filter (221) not exist!\n");
    EXPECT_EQ(iir_load_coefficients(221), 0);  // the record exists
    // 0 means that the filter exists and 1 that it does not, so the result must not be used as a
    // truth value.
    EXPECT_EQ(iir_filter_exists(221), 0);
    EXPECT_EQ(iir_filter_exists(223), 1);
    EXPECT_EQ(iir_filter_exists(210), 0);
    out = stdout_of([] { EXPECT_EQ(iir_load_coefficients(224), -1); });
    EXPECT_TRUE(has(out, "  ERROR : UNKNOWN IIR FILTER COEFF !!! "));
    EXPECT_EQ(iir_get_current_filter(), 221);  // nothing was written
}

TEST_F(IirTest, AcceleroFilterToggle)
{
    struct Case {
        int from, to;
    } cases[] = {{219, 214}, {214, 215}, {215, 214}};
    for (const Case& c : cases) {
        ASSERT_EQ(iir_load_coefficients(c.from), 0);
        EXPECT_EQ(changeAcceleroFilter(0), 0);
        EXPECT_EQ(iir_get_current_filter(), c.to);
        EXPECT_EQ(iir_get_accelero_filter(), c.to);
    }
    ASSERT_EQ(iir_load_coefficients(218), 0);
    // 218 is not one of the accelerometer filters, so -1 is returned, while the default stays 214
    // whatever is loaded.
    EXPECT_EQ(iir_get_accelero_filter(), -1);
    EXPECT_EQ(iir_get_default_accelero_filter(), 214);
}

TEST_F(IirTest, RecordsAndBandTexts)
{
    const IirFilterRecord* a = iir_get_filter_record(214);
    const IirFilterRecord* b = iir_get_filter_record(222);
    ASSERT_TRUE(a && b);
    // The two records match byte for byte, so a record cannot tell which id it was fetched under.
    EXPECT_EQ(memcmp(a, b, sizeof *a), 0);
    EXPECT_EQ(a->num[1][1], 32767);
    EXPECT_EQ(a->den[3][0], 16384);
    EXPECT_EQ(a->den[3][1], -30497);
    std::string out = stdout_of([] { EXPECT_EQ(iir_get_filter_record(230), nullptr); });
    EXPECT_EQ(out, " Error  filter selection \n");

    struct Case {
        int id;
        const char* text;
    } cases[] = {
        {211, " [ 0.6 -  3 ] khz"}, {212, " [ 0 - 2.3 ] khz"},     {213, " [ 0.6 - 5 ] khz"},
        {214, " [ 0 - 1k2 ] hz"},   {215, " [  0 - 10k ] hz"},     {218, " [ 36.1 - 40.7 ] khz"},
        {219, " [ 0 - 2.3 ] khz"},  {220, " [ 38.4 - 40.8 ] khz"},
    };
    for (const Case& c : cases) {
        // The call takes no buffer size, so the caller must provide enough room: the longest text
        // here has 20 characters and its terminator.
        char buf[32];
        iir_get_filter_band_text(c.id, buf);
        EXPECT_STREQ(buf, c.text);
    }
}

}  // namespace
