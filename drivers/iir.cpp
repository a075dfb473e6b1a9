// iir.cpp: the IIR filter bank.
#include "drivers/iir.h"

#include "board/board.h"
#include "drivers/acadc.h"
#include "drivers/fpga.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Puts one of thirteen fixed filters into the FPGA and remembers which one has been verified
// there. The table is expanded at compile time into NUM/DEN records; iir_load_filter screens the
// id, iir_load_coefficients walks iir_load_order, coefficient_at picks the value for each address
// and iir_write_coefficient writes and checks it. The window must be mapped through iir_open
// first, or every coefficient write returns -1. current_filter links the calls: a repeated request
// returns without touching the hardware, and the accelerometer queries answer from it.
FpgaMapping map;
constexpr FpgaClient IIR_CLIENT = {-1, FPGA_EXIT, -1, -1, nullptr, false};
iir_filter_id current_filter = 0;

constexpr uint32_t ACCEPTED_MASK = 0x1BFF;  // bit (id - 211): every id but 221
constexpr int16_t ONE = 16384;

// One row of the filter table: the three sections' b0..b2 (the same for
// each section), their gains and their a1, a2.
struct FilterRow {
    iir_filter_id id;
    int16_t b0, b1, b2;
    int16_t g0, g1, g2;
    int16_t a[3][2];
};

// Rows must stay in id order without a gap, because lookups use id - 211 as the index: id 214
// reads row 3. The numerator 16384, 0, -16384 stands for 1, 0, -1, with zeros at DC and at half
// the sample rate (band-pass). 16384, 32767, 16384 stands for 1, 2, 1 (low-pass); 2.0 would be
// 32768, which int16_t cannot hold.
constexpr FilterRow filter_rows[] = {
    {211, 16384, 0, -16384, 476, 476, 469, {{-31919, 15613}, {-32590, 16210}, {-31813, 15446}}},
    {212, 16384, 0, -16384, 1386, 1386, 1333, {{-29817, 13975}, {-32482, 16105}, {-30043, 13717}}},
    {213, 16384, 0, -16384, 861, 861, 840, {{-31061, 14893}, {-32561, 16181}, {-31060, 14704}}},
    {214, 16384, 32767, 16384, 38, 37, 36, {{-31803, 15573}, {-30497, 14260}, {-29790, 13550}}},
    {215, 16384, 32767, 16384, 231, 210, 199, {{-29905, 14445}, {-27125, 11580}, {-25744, 10155}}},
    {216, 16384, 0, -16384, 1750, 1750, 1668, {{-28867, 13319}, {-32473, 16096}, {-29360, 13047}}},
    {217, 16384, 0, -16384, 397, 397, 393, {{-31393, 15950}, {-31767, 16024}, {-31215, 15599}}},
    {218, 16384, 0, -16384, 899, 899, 876, {{-19998, 15517}, {-17440, 15455}, {-18259, 14631}}},
    {219, 16384, 0, -16384, 397, 397, 393, {{-17806, 15981}, {-18946, 15993}, {-18164, 15599}}},
    {220, 16384, 0, -16384, 476, 476, 469, {{-18885, 15917}, {-17515, 15900}, {-17951, 15446}}},
    {221, 16384, 32767, 16384, 30, 28, 28, {{-31938, 15672}, {-30780, 14510}, {-30149, 13876}}},
    {222, 16384, 32767, 16384, 38, 37, 36, {{-31803, 15573}, {-30497, 14260}, {-29790, 13550}}},
    {223, 16384, 0, -16384, 397, 397, 393, {{-26056, 15975}, {-26868, 15999}, {-26157, 15599}}},
};
constexpr size_t FILTER_COUNT = sizeof filter_rows / sizeof filter_rows[0];

// The exported form: NUM rows 0, 2, 4 the section gains, 1, 3, 5 the
// numerators, 6 the output gain; DEN rows 1, 3, 5 the denominators 1, a1,
// a2; every other DEN row starts with 1.0.
constexpr IirFilterRecord record_of(const FilterRow& r)
{
    IirFilterRecord rec{};
    const int16_t gains[3] = {r.g0, r.g1, r.g2};
    for (int s = 0; s < 3; ++s) {
        rec.num[2 * s] = {gains[s], 0, 0};
        rec.num[2 * s + 1] = {r.b0, r.b1, r.b2};
        rec.den[2 * s] = {ONE, 0, 0};
        rec.den[2 * s + 1] = {ONE, r.a[s][0], r.a[s][1]};
    }
    rec.num[6] = {ONE, 0, 0};
    rec.den[6] = {ONE, 0, 0};
    return rec;
}

constexpr std::array<IirFilterRecord, FILTER_COUNT> make_records()
{
    std::array<IirFilterRecord, FILTER_COUNT> a{};
    for (size_t i = 0; i < FILTER_COUNT; ++i)
        a[i] = record_of(filter_rows[i]);
    return a;
}
// Built at compile time and never changed, so a pointer from iir_get_filter_record stays valid for
// the whole run and must not be freed.
constexpr std::array<IirFilterRecord, FILTER_COUNT> filter_records = make_records();
static_assert(filter_rows[FILTER_COUNT - 1].id == IIR_LAST_FILTER);

// The value a load writes to a coefficient address.
int16_t coefficient_at(const IirFilterRecord& r, uint8_t address)
{
    // Address 7 is tested first, because the split below would make it offset 7 of section 0 and
    // index past a row of three. Only the addresses in iir_load_order may be passed; 6, for
    // example, has no coefficient.
    if (address == 7)
        return r.num[6][0];
    // Address 12 gives s = 1 and k = 4, so den[3][1], the second section's a1: -32590 for filter
    // 211.
    int s = address / 8, k = address % 8;
    if (k == 0)
        return r.num[2 * s][0];
    if (k <= 3)
        return r.num[2 * s + 1][k - 1];
    return r.den[2 * s + 1][k - 3];  // 4: a1, 5: a2
}

bool accepted(iir_filter_id id)
{
    // The range test comes first because it keeps the shift count within 0 to 12. Id 221 shifts by
    // 10, which leaves 6 with its low bit clear, so it is refused although it has a row.
    return id >= IIR_FIRST_FILTER && id <= IIR_LAST_FILTER && ((ACCEPTED_MASK >> (id - IIR_FIRST_FILTER)) & 1u);
}

}  // namespace

int iir_open() { return iir_fpgamap(); }
int iir_close() { return iir_fpgaunmap(); }

int iir_fpgamap()
{
    int rc = acadc_fpgamap();
    if (rc != 0) {
        printf("error %d opening acadc driver.\n", rc);
        fflush(stdout);
        exit(rc);
    }
    return fpga_open_client(&map, IIR_CLIENT);
}

int iir_fpgaunmap()
{
    fpga_release(&map, false);  // the window stays mapped
    (void)acadc_close();
    return 0;
}

int iir_write_coefficient(uint8_t address, int16_t value)
{
    if (!map.window)
        return -1;
    int16_t readback = 0;
    bool ok = false;
    for (int attempt = 0; attempt < IIR_WRITE_ATTEMPTS && !ok; ++attempt) {
        board_reg_write(map.window, FPGA_REG_IIR_WRITE_ADDR, address);
        // Sign-extended to 32 bits: -31919 goes out as 0xFFFF8351. The read-back keeps the low 16
        // bits, 0x8351, and casts them to int16_t, so negative values compare equal too.
        board_reg_write(map.window, FPGA_REG_IIR_WRITE_DATA, static_cast<uint32_t>(static_cast<int32_t>(value)));
        board_reg_write(map.window, FPGA_REG_IIR_WRITE_STROBE, 1);
        board_sleep_us(4);
        board_reg_write(map.window, FPGA_REG_IIR_READ_ADDR, address);
        readback = static_cast<int16_t>(board_reg_read(map.window, FPGA_REG_IIR_READ_DATA) & 0xFFFFu);
        ok = readback == value;
    }
    // Lowered whether or not the value matched, so no way out after the loop leaves the strobe
    // raised.
    board_reg_write(map.window, FPGA_REG_IIR_WRITE_STROBE, 0);
    if (!ok) {
        printf(" Error when try to Write Coeff (%d) but Read Coeff (%d) at address %d \n ", value, readback, address);
        return -1;
    }
    return 0;
}

// Does not ask accepted, so 221 can be loaded here though iir_load_filter refuses it. An unknown
// id returns before current_filter is cleared, and the filter in place stays current.
int iir_load_coefficients(iir_filter_id id)
{
    printf("load iir Filter  Number(%d) \n", id);
    const IirFilterRecord* rec = id >= IIR_FIRST_FILTER && id <= IIR_LAST_FILTER
        ? &filter_records[static_cast<size_t>(id - IIR_FIRST_FILTER)]
        : nullptr;
    if (!rec) {
        printf("  ERROR : UNKNOWN IIR FILTER COEFF !!! \n");
        return -1;
    }
    // From the first write on the FPGA holds no verified filter.
    current_filter = 0;
    // One failed address does not end the loop: the others are still written, but the load as a
    // whole counts as failed.
    bool failed = false;
    for (uint8_t address : iir_load_order)
        if (iir_write_coefficient(address, coefficient_at(*rec, address)) != 0)
            failed = true;
    if (failed) {
        printf("  Error When try to Load IIR FIlter coeef !!! \n");
        return -1;
    }
    printf("  IIR FILLTER WRITE OK !!! \n");
    // Only a verified load makes the filter current.
    current_filter = id;
    return 0;
}

int iir_load_filter(iir_filter_id id)
{
    if (!accepted(id)) {
        printf("ERROR: %s: filter (%d) not exist!\n", __func__, id);
        return -1;
    }
    // After a failed load current_filter is 0, which no accepted id equals, so asking again does
    // write.
    if (id == current_filter)
        return 0;
    if (iir_load_coefficients(id) != 0) {
        printf("ERROR: %s: filter not change!\n", __func__);
        return -1;
    }
    return 0;
}

const IirFilterRecord* iir_get_filter_record(iir_filter_id id)
{
    if (id < IIR_FIRST_FILTER || id > IIR_LAST_FILTER) {
        printf(" Error  filter selection \n");
        return nullptr;
    }
    return &filter_records[static_cast<size_t>(id - IIR_FIRST_FILTER)];
}

// The buffer must hold at least 21 bytes: the longest texts, such as the one for 218, have 20
// characters and a terminator. Ids without a case, unknown ones included, get the default text.
void iir_get_filter_band_text(iir_filter_id id, char* buffer)
{
    const char* text;
    switch (id) {
    case 211: text = " [ 0.6 -  3 ] khz"; break;
    case 213: text = " [ 0.6 - 5 ] khz"; break;
    case 214: text = " [ 0 - 1k2 ] hz"; break;
    case 215: text = " [  0 - 10k ] hz"; break;
    case 218: text = " [ 36.1 - 40.7 ] khz"; break;
    case 220: text = " [ 38.4 - 40.8 ] khz"; break;
    default: text = " [ 0 - 2.3 ] khz"; break;
    }
    strcpy(buffer, text);
}

int iir_filter_exists(iir_filter_id id) { return accepted(id) ? 1 : 0; }
int iir_is_accelero_filter(iir_filter_id id) { return id == 214 || id == 215 ? 1 : 0; }
iir_filter_id iir_get_accelero_filter() { return iir_is_accelero_filter(current_filter) ? current_filter : -1; }
iir_filter_id iir_get_current_filter() { return current_filter; }
iir_filter_id iir_get_default_accelero_filter() { return IIR_DEFAULT_ACCELERO_FILTER; }

// Toggles between 214 and 215; from any other state, including no filter loaded, it goes to 214.
int changeAcceleroFilter(uint8_t) { return iir_load_filter(current_filter == 214 ? 215 : 214); }

void Iir_Reset()
{
    (void)iir_close();
    fpga_release(&map, true);  // the window that stays mapped while the program runs
    // Cleared so that the next iir_load_filter writes the coefficients instead of taking the id as
    // already loaded.
    current_filter = 0;
}
