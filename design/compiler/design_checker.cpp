// design_checker.cpp: the design compiler's checker: an independent walk
// of every structure's bytes (it decodes to its length, every reference in
// range, the auto-redraw items), the sub-structure graph, the variable
// table's allocation and the places of the text tables.
#include "design/compiler/design_source.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace design_source {

// Checks the loaded design and gives its variables and text places their final indices.
// check_structures walks the bytes of the defined structures into walks, compares the variable
// entries found with those named, and then adds up auto-redraw items through the sub-structures.
// allocate_vars gives each structure's variables a run in one shared table and stores its base.
// resolve_places turns names into indices built on those bases, so it has to come after
// allocate_vars. Findings go to error or warning and checking carries on, so one run can report
// many of them.
WalkResult walk(int no)
{
    const Structure& s = structures[no];
    WalkResult r;
    const std::vector<uint8_t>& b = s.bytes;
    size_t pos = 0;
    const std::string where = s.file;
    // Must pass before bytes are read: with 10 bytes and pos 9, a two-byte read fails. The first
    // shortfall is reported and clears r.ok; the number readers give 0 for a failed read and the
    // item loop ends at its next test.
    auto need = [&](size_t n) {
        if (pos + n > b.size()) {
            if (r.ok)
                error(where, "structure " + std::to_string(no) + " does not decode to its length (runs past its end)");
            r.ok = false;
            return false;
        }
        return true;
    };
    auto u8 = [&]() -> int { return need(1) ? b[pos++] : 0; };
    auto u16 = [&]() -> int {
        if (!need(2))
            return 0;
        const int v = b[pos] | (b[pos + 1] << 8);
        pos += 2;
        return v;
    };
    auto text = [&]() {
        while (r.ok && need(1) && b[pos] != 0)
            ++pos;
        if (r.ok)
            ++pos;
    };
    for (int i = 0; i < s.items && r.ok; ++i) {
        // The declarators are evaluated left to right, so the header bytes are taken in stream
        // order; h1 and h3 are read only to move pos on.
        const int h0 = u8(), h1 = u8(), h2 = u8(), h3 = u8(), h4 = u8();
        (void)h1;
        (void)h3;
        const int type = h0 & 15;
        const std::string item = "structure " + std::to_string(no) + " item " + std::to_string(i + 1);
        // Without known fields the length of the rest cannot be told, so the walk has to end here.
        if (type >= ITEM_TYPES) {
            error(where, item + ": item type " + std::to_string(type) + " unknown");
            r.ok = false;
            break;
        }
        // From here the order of the tests is the order of the bytes. A field has to be read even
        // where its value is not checked, or what follows is decoded from the wrong place.
        const ItemFields& fields = item_fields[type];
        if (fields.texts) {
            const int n = (h4 & 0x80) ? LANGUAGES : 1;
            for (int k = 0; k < n; ++k)
                text();
        }
        if (fields.font) {
            // The byte holds the font number less one, so 2 means font 3; 255 is exempt from the
            // range.
            const int f = u8();
            if (f != 255 && f + 1 >= FONTS)
                error(where, item + ": font " + std::to_string(f + 1) + " out of range");
        }
        if (fields.charset) {
            const int c = u8();
            if (c != 255 && c > 1)
                error(where, item + ": character range " + std::to_string(c) + " out of range");
        }
        if (fields.value_variable) {
            if (u8() > 9)
                error(where, item + ": variable type out of range");
            ++r.var_entries;
        }
        if (fields.frame_width)
            u8();
        int lo = 0, hi = 0;
        if (fields.index_range) {
            lo = u8();
            hi = u8();
        }
        if (fields.number_format) {
            u8();
            if (u8() > 12)
                error(where, item + ": field width above 12");
            u8();
        }
        if (fields.structure) {
            const int st = u16();
            if (st != 0xFFFF) {
                // An index range stands for consecutive structures: st 40 with lo 2 and hi 5
                // covers 40 to 43. Without a range last equals st.
                const int last = st + (fields.index_range ? hi - lo : 0);
                if (st >= STRUCTURES || last >= STRUCTURES) {
                    error(where, item + ": structure " + std::to_string(last) + " out of range");
                } else {
                    r.subs.push_back({st, last});
                }
            }
        }
        if (fields.bitmap) {
            const int bm = u16();
            if ((bm & 0xFF) >= BITMAPS || !bitmaps[bm & 0xFF])
                error(where, item + ": bitmap " + std::to_string(bm & 0xFF) + " does not exist");
        }
        if (h0 & 0x10)
            u8();
        if (h0 & 0x20)
            u8();
        if (h0 & 0x40)
            u8();
        if (h0 & 0x80) {
            u16();
            u8();
            u8();
        }
        // Bits 0 to 3 of h2 tell which coordinates are present, two bytes each: 0x05 means k 0 and
        // 2, both horizontal, four bytes in all.
        for (int k = 0; k < 4; ++k)
            if (h2 & (1 << k)) {
                // A coordinate (or an offset from its reference) no further off the
                // panel than its own size.
                const int c = static_cast<int16_t>(u16());
                const int size = k % 2 == 0 ? DISPLAY_WIDTH : DISPLAY_HEIGHT;
                if (r.ok && (c < -size || c >= 2 * size))
                    error(where,
                          item + ": " + coord_names[k] + " " + std::to_string(c) + " lies far outside the display (" +
                              (k % 2 == 0 ? "x -128..255" : "y -64..127") + ")");
            }
        for (int k = 0; k < 4; ++k)
            if (h2 & (0x10 << k)) {
                if (u8() > 8)
                    error(where, item + ": coordinate variable type out of range");
                ++r.var_entries;
            }
        // Bit 0x20 of h4 acts by item type: with redraw_trigger it adds a type byte and a variable
        // entry, with auto_redraw it is counted and takes no bytes.
        if ((h4 & 0x20) && fields.redraw_trigger) {
            if (u8() > 9)
                error(where, item + ": redraw variable type out of range");
            ++r.var_entries;
        }
        if ((h4 & 0x20) && fields.auto_redraw)
            ++r.autoredraw;
        if (h4 & 0x40) {
            const int c = u8();
            if (c > 11)
                error(where, item + ": cursor field " + std::to_string(c) + " outside 0..11");
        }
        if (((h4 >> 2) & 3) == 3)
            u8();
    }
    // need catches running past the end; this catches bytes left over, so a structure passes only
    // when its items use up its bytes exactly.
    if (r.ok && pos != b.size()) {
        error(where,
              "structure " + std::to_string(no) + " does not decode to its length (" + std::to_string(pos) + " of " +
                  std::to_string(b.size()) + " bytes)");
        r.ok = false;
    }
    return r;
}

WalkResult walks[STRUCTURES];

// Most auto-redraw items that one run of a structure records, sub-structures
// included (an indexed sub-structure counts its largest alternative).
int autoredraw_total(int no, std::vector<int>& state)
{
    // State 1 marks a structure still on the current path, so meeting it again is a cycle; the 0
    // ends the recursion.
    if (state[no] == 1) {
        error(structures[no].file, "structure " + std::to_string(no) + " runs itself through its sub-structures");
        return 0;
    }
    if (state[no] == 2)
        return walks[no].autoredraw;  // cached below
    state[no] = 1;
    int total = walks[no].autoredraw;
    // Example: one own item, a plain sub-structure with 2 and an indexed one whose alternatives
    // total 0, 3 and 1 make 1 + 2 + 3 = 6.
    for (const auto& [first, last] : walks[no].subs) {
        int best = 0;
        for (int k = first; k <= last; ++k) {
            if (!structures[k].defined)
                continue;
            best = std::max(best, autoredraw_total(k, state));
        }
        total += best;
    }
    state[no] = 2;
    // The total replaces the structure's own count, which is what state 2 returns. subs is emptied
    // afterwards, so whatever needs the list must read it before the totals are made, as
    // check_structures does.
    walks[no].autoredraw = total;
    walks[no].subs.clear();
    return total;
}

void check_structures()
{
    for (int no = 0; no < STRUCTURES; ++no) {
        if (!structures[no].defined)
            continue;
        walks[no] = walk(no);
        // A walk that broke off has an incomplete count, so it is not compared with the names.
        if (walks[no].ok && walks[no].var_entries != static_cast<int>(structures[no].vars.size()))
            error(structures[no].file,
                  "structure " + std::to_string(no) + " takes " + std::to_string(walks[no].var_entries) +
                      " variable entries but names " + std::to_string(structures[no].vars.size()));
        for (const auto& [first, last] : walks[no].subs)
            for (int k = first; k <= last; ++k)
                if (!structures[k].defined)
                    warning(structures[no].file,
                            "structure " + std::to_string(no) + " runs structure " + std::to_string(k) +
                                ", which is not designed yet");
    }
    // The totals need a second pass, since the recursion may enter a structure of any number and
    // its walk must be filled by then.
    std::vector<int> state(STRUCTURES, 0);
    for (int no = 0; no < STRUCTURES; ++no) {
        if (!structures[no].defined)
            continue;
        const int n = autoredraw_total(no, state);
        if (n > AUTOREDRAW_MAX)
            warning(structures[no].file,
                    "structure " + std::to_string(no) + " records " + std::to_string(n) +
                        " auto-redraw items; the engine keeps " + std::to_string(AUTOREDRAW_MAX));
    }
}

// Places every structure's run of variable entries: pinned bases first,
// then the others in the lowest gap that holds them.
std::vector<std::string> var_table(VARIABLES);
std::vector<bool> var_used(VARIABLES, false);

bool place(int no, int base)
{
    const auto& v = structures[no].vars;
    if (base + static_cast<int>(v.size()) > VARIABLES)
        return false;
    // The whole run is tested before an entry is marked, so a refused base leaves the table as it
    // was.
    for (size_t i = 0; i < v.size(); ++i)
        if (var_used[static_cast<size_t>(base) + i])
            return false;
    for (size_t i = 0; i < v.size(); ++i) {
        var_used[static_cast<size_t>(base) + i] = true;
        var_table[static_cast<size_t>(base) + i] = v[i];
    }
    structures[no].base = base;
    return true;
}

void allocate_vars()
{
    for (int no = 0; no < STRUCTURES; ++no) {
        Structure& s = structures[no];
        if (!s.defined || s.pinned_base < 0)
            continue;
        if (!place(no, static_cast<int>(s.pinned_base)))
            error(s.file,
                  "variable entries " + std::to_string(s.pinned_base) + ".." +
                      std::to_string(s.pinned_base + static_cast<long>(s.vars.size()) - 1) +
                      " overlap another structure's or pass the table's end");
    }
    for (int no = 0; no < STRUCTURES; ++no) {
        Structure& s = structures[no];
        if (!s.defined || s.pinned_base >= 0)
            continue;
        if (s.vars.empty()) {
            s.base = 0;
            continue;
        }
        int base = 0;
        // place marks the run itself when it succeeds. With 0 to 3 and 6 taken, a run of two is
        // refused at 0 to 3 and lands on 4.
        while (base < VARIABLES && !place(no, base))
            ++base;
        if (base >= VARIABLES)
            error(s.file, "the variable table is full");
    }
}

std::vector<ResolvedPlace> places;

void resolve_places()
{
    places.clear();
    for (int no = 0; no < STRUCTURES; ++no) {
        const Structure& s = structures[no];
        for (const Structure::Place& p : s.shown) {
            long target = -1;
            // A known name wins; otherwise the text is read as a number, whose range is tested
            // before it indexes structures.
            if (structure_by_name.count(p.structure))
                target = structure_by_name[p.structure];
            else if (!parse_int(p.structure, target) || target < 0 || target >= STRUCTURES ||
                     !structures[target].defined)
                target = -1;
            if (target < 0) {
                error(p.where, "structure " + p.structure + " unknown");
                continue;
            }
            if (!catalogue_index.count(p.variable) ||
                catalogue[static_cast<size_t>(catalogue_index[p.variable])].type != 9) {
                error(p.where, p.variable + " is no text variable of the catalogue");
                continue;
            }
            const auto& vars = structures[target].vars;
            const auto at = std::find(vars.begin(), vars.end(), p.variable);
            if (at == vars.end()) {
                error(p.where, "structure " + p.structure + " does not show " + p.variable);
                continue;
            }
            // The index is the run's base plus the position in it: base 20 and the third name give
            // 22. A name listed twice resolves to its first entry.
            places.push_back(
                {no, static_cast<int>(target), structures[target].base + static_cast<int>(at - vars.begin())});
        }
    }
}

}  // namespace design_source
