// Readers of the alarm definition tables on small route databases.
#include "store/alarm_tables.h"

#include "route/alarm_fixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace alarmtest;
using dbtest::DbTest;
using dbtest::query_text;

namespace {

// Adds nothing to DbTest; a class of its own gives these tests their own suite name in GoogleTest.
class AlarmTablesTest : public DbTest {};

// Ties a header to a node. The ID is left to SQLite, so links made by successive calls have rising
// rowids, and header ids are listed in that order.
void link(const char* db, int ah_id, int node_id)
{
    exec_sql(db,
             "insert into tbl_mast_alarminnode (ah_id, node_id) values (" + std::to_string(ah_id) + ", " +
                 std::to_string(node_id) + ");");
}

TEST_F(AlarmTablesTest, HeaderIdsComeGroupedByKindAndCapped)
{
    // 8 safe, 9 absolute (one of them also safe) and 9 relative headers.
    std::set<int> safe, absolute, relative;
    // Headers 1 to 8 have a safe definition and one link each to node 5.
    for (int i = 1; i <= 8; ++i) {
        add_safe(db, i, "0", "1", 1, 1);
        link(db, i, 5);
        safe.insert(i);
    }
    // Header 1 gets a second definition but no second link. It is therefore listed twice, once per
    // table, while the link count grows by nothing.
    add_absolute(db, 1, AlarmLevelIdAlert, "1");
    absolute.insert(1);
    for (int i = 11; i <= 18; ++i) {
        add_absolute(db, i, AlarmLevelIdAlert, "1");
        link(db, i, 5);
        absolute.insert(i);
    }
    for (int i = 21; i <= 29; ++i) {
        add_relative(db, i, RelativeIncreasing, "1", "2", PreviousValue);
        link(db, i, 5);
        relative.insert(i);
    }
    link(db, 11, 6);  // another node's link

    int32_t count = -1;
    // The count is that of links: 8 + 8 + 9 = 25. The list would hold 8 + 9 + 9 = 26 ids, because
    // header 1 appears under two tables, so the two numbers must not be taken for each other.
    EXPECT_EQ(AlarmLinkNode_GetCountForNodeID(5, &count, db), 25);
    EXPECT_EQ(count, 25);
    int32_t ids[21] = {};
    // One slot more than the maximum passed, holding a marker that a write past the limit would
    // destroy.
    ids[20] = -7;
    EXPECT_EQ(AlarmLinkNode_GetHeaderIDsForNodeID(5, &count, 20, ids, db), 20);
    EXPECT_EQ(count, 20);
    EXPECT_EQ(ids[20], -7);  // never beyond the maximum
    // The 20 places are filled table by table: 8 safe ids at 0 to 7, 9 absolute ids at 8 to 16,
    // and only the first 3 of the 9 relative ids at 17 to 19. The cap thus costs the last table
    // first.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(safe.count(ids[i])) << i;
    for (int i = 8; i < 17; ++i)
        EXPECT_TRUE(absolute.count(ids[i])) << i;
    for (int i = 17; i < 20; ++i)
        EXPECT_TRUE(relative.count(ids[i])) << i;
    EXPECT_EQ(AlarmLinkNode_GetHeaderIDsForNodeID(5, &count, 3, ids, db), 3);

    // a node without links
    EXPECT_EQ(AlarmLinkNode_GetCountForNodeID(7, &count, db), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(AlarmLinkNode_GetHeaderIDsForNodeID(7, &count, 20, ids, db), 0);
    EXPECT_EQ(count, 0);
}

// A node's header ids as the join of the link table with each definition
// table gives them: the links in their rowid order, each header once per
// table, the tables in the order safe, absolute, relative.
TEST_F(AlarmTablesTest, HeaderIdsFollowTheLinkTableOnce)
{
    // The id is given explicitly so that a case can make the rowid order differ from the order of
    // insertion.
    struct Link {
        int id, ah_id, node;
    };
    // Each case states the links, the definition rows and the list they must give. In the first,
    // the links name headers 3, 1, 3, 2, 1, so the result is 3, 1, 2: the order of first
    // appearance, whatever the order of the definition rows. With a maximum of 3, safe headers 1
    // and 2 leave a single place, which absolute header 1 takes, giving 1, 2, 1.
    struct Case {
        const char* what;
        std::vector<Link> links;
        std::vector<int> safe, absolute, relative;  // header ids with a definition row, in row order
        int32_t maximum;
        std::vector<int32_t> ids;
        bool cut = false;  // a table has more headers than the maximum: the one scan cannot tell the kinds
    } cases[] = {
        {"duplicate links", {{1, 3, 5}, {2, 1, 5}, {3, 3, 5}, {4, 2, 5}, {5, 1, 5}}, {1, 2, 3}, {}, {}, 20, {3, 1, 2}},
        {"a header in two tables", {{1, 4, 5}, {2, 6, 5}}, {4}, {6, 4}, {}, 20, {4, 4, 6}},
        {"link ids out of their insertion order",
         {{30, 9, 5}, {10, 2, 5}, {20, 7, 5}},
         {7, 2, 9},
         {},
         {9, 7},
         20,
         {2, 7, 9, 7, 9}},
        {"definition rows repeated", {{1, 8, 5}, {2, 5, 5}}, {5, 8, 8, 5}, {8, 8}, {}, 20, {8, 5, 8}},
        {"links of other nodes and headers without definitions",
         {{1, 1, 6}, {2, 2, 5}, {3, 3, 5}, {4, 4, 6}},
         {1, 3, 4},
         {2},
         {},
         20,
         {3, 2}},
        {"no links", {{1, 1, 6}}, {1}, {1}, {1}, 20, {}},
        {"maximum reached", {{1, 1, 5}, {2, 2, 5}, {3, 3, 5}}, {1, 2}, {3, 1}, {2}, 3, {1, 2, 1}},
        {"maximum reached in the first table", {{1, 1, 5}, {2, 2, 5}, {3, 3, 5}}, {3, 2, 1}, {1}, {}, 2, {1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs empty tables, since rows left from the one before would add ids to the
        // list.
        rebuild_database();
        // The links go in as listed, with their own ids. For ids 30, 10, 20 with headers 9, 2, 7,
        // the rowid order is 2, 7, 9; the relative table then adds 7 and 9 again.
        for (const Link& l : c.links)
            exec_sql(db,
                     "insert into tbl_mast_alarminnode (ID, ah_id, node_id) values (" + std::to_string(l.id) + ", " +
                         std::to_string(l.ah_id) + ", " + std::to_string(l.node) + ");");
        for (int ah : c.safe)
            add_safe(db, ah, "0", "1", 1, 1);
        for (int ah : c.absolute)
            add_absolute(db, ah, AlarmLevelIdAlert, "1");
        for (int ah : c.relative)
            add_relative(db, ah, RelativeIncreasing, "1", "2", PreviousValue);
        // The extra element holds a marker, as it must stay untouched even when the list is full.
        std::vector<int32_t> ids(static_cast<size_t>(c.maximum) + 1, -7);
        int32_t count = -1;
        EXPECT_EQ(AlarmLinkNode_GetHeaderIDsForNodeID(5, &count, c.maximum, ids.data(), db),
                  static_cast<int>(c.ids.size()));
        EXPECT_EQ(count, static_cast<int32_t>(c.ids.size()));
        EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + count), c.ids);
        EXPECT_EQ(ids[static_cast<size_t>(c.maximum)], -7);  // never beyond the maximum

        // The one scan: the link count and the same ids, with the tables
        // that hold rows of each header.
        int32_t links = -1, n = -1;
        std::vector<int32_t> one(static_cast<size_t>(c.maximum) + 1, -7);
        std::vector<uint8_t> kinds(static_cast<size_t>(c.maximum) + 1, 0xEE);
        // Links are counted with their duplicates and with headers that have no definition. The
        // first case has 5 links but only 3 ids, so the link count cannot serve as the length of
        // the list.
        int32_t node_links = 0;
        for (const Link& l : c.links)
            node_links += l.node == 5 ? 1 : 0;
        // The return value and the first output are the number of links; the second output is the
        // number of ids written. Only the latter may bound a loop over the ids or kinds.
        EXPECT_EQ(AlarmLinkNode_GetLinksForNodeID(5, &links, &n, c.maximum, one.data(), db, kinds.data()), node_links);
        EXPECT_EQ(links, node_links);
        EXPECT_EQ(std::vector<int32_t>(one.begin(), one.begin() + n), c.ids);
        EXPECT_EQ(one[static_cast<size_t>(c.maximum)], -7);
        const auto has = [](const std::vector<int>& rows, int32_t id) {
            return std::find(rows.begin(), rows.end(), id) != rows.end();
        };
        for (int32_t i = 0; i < n; ++i) {
            const int32_t id = one[static_cast<size_t>(i)];
            // The kinds describe the header and not the table its entry came from. Header 4, found
            // in the safe and absolute tables, carries both bits in each of its two entries. Once
            // a table has more headers than the maximum, all entries are marked unknown instead.
            const uint8_t expected = c.cut ? ALARM_KINDS_UNKNOWN
                                           : static_cast<uint8_t>((has(c.safe, id) ? ALARM_KIND_SAFE : 0) |
                                                                  (has(c.absolute, id) ? ALARM_KIND_ABSOLUTE : 0) |
                                                                  (has(c.relative, id) ? ALARM_KIND_RELATIVE : 0));
            EXPECT_EQ(kinds[static_cast<size_t>(i)], expected) << id;
        }
    }
}

// Where the one scan cannot tell, the two look-ups answer, with their lines.
TEST_F(AlarmTablesTest, TheOneScanGivesWhatTheTwoLookUpsGive)
{
    // One header of each kind, all linked to node 5, so that a later change to one table leaves
    // ids from the others.
    add_safe(db, 1, "0", "1", 1, 1);
    add_absolute(db, 3, AlarmLevelIdAlert, "1");
    add_relative(db, 4, RelativeIncreasing, "1", "2", PreviousValue);
    link(db, 1, 5);
    link(db, 3, 5);
    link(db, 4, 5);
    struct Case {
        const char* what;
        const char* change;
    } cases[] = {
        {"a header id that is not an integer",
         "insert into tbl_mast_safealarm (ah_id, lowerLimit, upperLimit, has_lowerLimit, has_upperLimit) "
         "values ('x', 0, 1, 1, 1); insert into tbl_mast_alarminnode (ah_id, node_id) values ('x', 5);"},
        {"a definition table missing", "drop table tbl_mast_relativealarm;"},
        {"no link table", "drop table tbl_mast_alarminnode;"},
    };
    // The database is not rebuilt between cases, so the changes add up: the relative table is
    // dropped while the text header id is still there, and the link table goes last because the
    // other cases need it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec_sql(db, c.change);
        int32_t links = -1, count = -1, ids[20] = {};
        testing::internal::CaptureStdout();
        const int counted = AlarmLinkNode_GetCountForNodeID(5, &links, db);
        // The ids are looked up only after a count of at least 1. The one scan has to print the
        // same lines as this sequence, so the condition is part of what is compared.
        if (counted >= 1)
            (void)AlarmLinkNode_GetHeaderIDsForNodeID(5, &count, 20, ids, db);
        const std::string apart = testing::internal::GetCapturedStdout();
        int32_t one_links = -1, n = -1, one[20] = {};
        uint8_t kinds[20] = {};
        testing::internal::CaptureStdout();
        // Whether it scans or falls back, the call must return the code of the separate count,
        // including the error code when the link table is gone.
        EXPECT_EQ(AlarmLinkNode_GetLinksForNodeID(5, &one_links, &n, 20, one, db, kinds), counted);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), apart);
        EXPECT_EQ(one_links, links);
        if (counted >= 1) {
            EXPECT_EQ(std::vector<int32_t>(one, one + n), std::vector<int32_t>(ids, ids + count));
            // The separate look-ups do not say which tables hold a header, so after a fallback
            // each id is marked unknown and a caller has to ask the tables itself.
            for (int32_t i = 0; i < n; ++i)
                EXPECT_EQ(kinds[i], ALARM_KINDS_UNKNOWN);
        }
    }
}

// Walks through the loaders one table at a time: absolute, header, level, safe and relative. Later
// parts reuse the items and the count of earlier ones, so their order matters.
TEST_F(AlarmTablesTest, LoadersTakeEveryStorageClassTheyAccept)
{
    // A threshold column without a declared type keeps an integer as INTEGER.
    exec_sql(db,
             "drop table tbl_mast_absolutealarm; create table tbl_mast_absolutealarm (det_id INTEGER PRIMARY KEY, "
             "ah_id INTEGER, al_id INTEGER, threshold, valid_on INTEGER);");
    add_absolute(db, 1, AlarmLevelIdAlert, "40");
    add_absolute(db, 1, AlarmLevelIdWarning, "50.5");
    add_absolute(db, 1, AlarmLevelIdDanger, "60");
    add_absolute(db, 1, AlarmLevelIdNormal, "70");
    // Guards the setup: if the column turned 40 into a REAL, the INTEGER branch of the loader
    // would go untested.
    EXPECT_EQ(query_text(db, "select typeof(threshold) from tbl_mast_absolutealarm where det_id=1;"), "integer");
    EXPECT_EQ(AlarmAbsolute_GetAlarmCountForHeaderID(1, db), 4);
    AlarmAbsoluteItem items[4] = {};
    int32_t count = -1;
    // Four rows exist but the maximum is 3, so the reader stops there and still reports success.
    // The array was zeroed beforehand, which makes the untouched fourth element visible.
    EXPECT_EQ(AlarmAbsolute_getItems(1, 3, &count, items, db), 0);
    EXPECT_EQ(count, 3);
    EXPECT_FLOAT_EQ(items[0].threshold, 40.0f);
    EXPECT_FLOAT_EQ(items[1].threshold, 50.5f);
    EXPECT_EQ(items[2].al_id, AlarmLevelIdDanger);
    EXPECT_EQ(items[3].det_id, 0);  // left unread
    AlarmAbsoluteItem one{};
    // A single absolute item is found by its det_id, whereas the list above is found by header id.
    // Row 4 is the fourth inserted, the one with the normal level.
    EXPECT_EQ(AlarmAbsolute_getItem(4, &one, db), 0);
    EXPECT_EQ(one.al_id, AlarmLevelIdNormal);
    EXPECT_EQ(one.valid_on, 1);

    add_header(db, 3, "A name of twenty-five chr", AlarmQuantityCrest, "0x0C01", 9);
    AlarmHeaderItem h{};
    EXPECT_EQ(AlarmHeader_getItem(3, &h, db), 0);
    // The stored name has 25 characters; the loader keeps the first 19 and ends the string
    // properly.
    EXPECT_STREQ(h.name, "A name of twenty-fi");
    EXPECT_EQ(h.triggerOn, AlarmQuantityCrest);
    // The sensor type is stored as hexadecimal text and becomes a number on loading.
    EXPECT_EQ(h.softid, 0x0C01u);

    exec_sql(db, "insert into tbl_mast_alarmlevels values (4, 'Warning', 16753920, 4, 0);");
    AlarmLevelItem level{};
    EXPECT_EQ(AlarmLevel_getItem(4, &level, db), 0);
    EXPECT_STREQ(level.name, "Warning");
    EXPECT_EQ(level.color, 16753920);

    // The lower limit is NULL although its flag is stored as 1. The loader clears the flag, so
    // code that looks only at has_lowerLimit does not use a limit that is not there.
    add_safe(db, 5, "NULL", "80", 1, 1);
    AlarmSafeItem safe{};
    EXPECT_EQ(AlarmSafe_GetAlarmCountForHeaderID(5, db), 1);
    EXPECT_EQ(AlarmSafe_getItem(5, &safe, db), 0);
    EXPECT_EQ(safe.has_lowerLimit, 0);
    EXPECT_EQ(safe.has_upperLimit, 1);
    EXPECT_FLOAT_EQ(safe.upperLimit, 80.0f);

    // The returned det_id is what the update below and the single look-up at the end need. Only
    // this row gets a refval_id; in the others it stays NULL and is read as 0.
    int det1 = add_relative(db, 6, RelativeDecreasing, "5", "10.5", FirstValue);
    exec_sql(db, "update tbl_mast_relativealarm set refval_id = 12 where det_id = " + std::to_string(det1) + ";");
    (void)add_relative(db, 6, RelativeIncreasing, "1", "2", PreviousValue);
    (void)add_relative(db, 6, RelativeIncreasing, "3", "4", ReferenceValue);
    // a relative row without its levels row is not part of the join
    exec_sql(db, "insert into tbl_mast_relativealarm (det_id, ah_id, is_refvalue, refval_id) values (999, 6, 0, 0);");
    // Three rows have their levels; row 999 has none and is missing from the count as well as from
    // the list. Asking for it by its det_id fails further down for the same reason.
    EXPECT_EQ(AlarmRelative_GetAlarmCountForHeaderID(6, db), 3);
    AlarmRelativeItem rel[3] = {};
    EXPECT_EQ(AlarmRelative_getItems(6, 2, &count, rel, db), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rel[0].rl_type, RelativeDecreasing);
    EXPECT_EQ(rel[0].is_refvalue, FirstValue);
    EXPECT_EQ(rel[0].refval_id, 12);
    EXPECT_FLOAT_EQ(rel[0].warning_value, 5.0f);
    EXPECT_FLOAT_EQ(rel[0].danger_value, 10.5f);
    EXPECT_EQ(rel[1].refval_id, 0);  // NULL
    EXPECT_EQ(rel[2].det_id, 0);
    AlarmRelativeItem r{};
    // As with absolute alarms, the key here is the det_id, and the header id comes back in the
    // item.
    EXPECT_EQ(AlarmRelative_getItem(det1, &r, db), 0);
    EXPECT_EQ(r.ah_id, 6);

    // nothing found
    testing::internal::CaptureStdout();
    EXPECT_EQ(AlarmHeader_getItem(99, &h, db), -1);
    EXPECT_EQ(AlarmSafe_getItem(99, &safe, db), -1);
    EXPECT_EQ(AlarmAbsolute_getItem(99, &one, db), -1);
    EXPECT_EQ(AlarmRelative_getItem(999, &r, db), -1);
    EXPECT_EQ(AlarmLevel_getItem(9, &level, db), -1);
    // An empty list is a success with a count of 0, unlike the single look-ups above, which return
    // -1 when nothing matches.
    EXPECT_EQ(AlarmAbsolute_getItems(99, 3, &count, items, db), 0);
    EXPECT_EQ(count, 0);
    // Six calls find nothing, yet only two lines are expected: most of these readers stay silent
    // about a missing row.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "No list found.\nNo alarm level found.\n");
}

TEST_F(AlarmTablesTest, RefusedRows)
{
    // Each case damages one thing in a valid database, then reads it back. The reader is a plain
    // function pointer, so its lambda cannot capture and gets the path as an argument. The printed
    // line must match in full.
    struct Case {
        const char* what;
        const char* sql;
        int (*read)(const char* db);
        int rc;
        const char* line;
    } cases[] = {
        {"an extra safe column", "alter table tbl_mast_safealarm add column extra INTEGER;",
         [](const char* path) {
             AlarmSafeItem s{};
             return AlarmSafe_getItem(1, &s, path);
         },
         -1,
         "AlarmSafe_LoadFromRow: Number of columns in node record should be 6 and not 7! Cannot parse correctly.\n"},
        {"a text limit", "update tbl_mast_safealarm set upperLimit = 'high';",
         [](const char* path) {
             AlarmSafeItem s{};
             return AlarmSafe_getItem(1, &s, path);
         },
         -1, "AlarmSafe_LoadFromRow: 4th column type isn't FLOAT or INTEGER! Cannot parse correctly.\n"},
        {"a NULL has-flag", "update tbl_mast_safealarm set has_upperLimit = NULL;",
         [](const char* path) {
             AlarmSafeItem s{};
             return AlarmSafe_getItem(1, &s, path);
         },
         -1, "AlarmSafe_LoadFromRow: 6th column type isn't INTEGER! Cannot parse correctly.\n"},
        {"a text threshold", "update tbl_mast_absolutealarm set threshold = 'x' where al_id = 4;",
         [](const char* path) {
             AlarmAbsoluteItem a[3] = {};
             int32_t n = -1;
             // The code and the count are packed into one number. The first row loads and the
             // second, with al_id 4, is refused, so the result is -1 * 10 + 1 = -9: rows read
             // before a bad one remain counted.
             int rc = AlarmAbsolute_getItems(1, 3, &n, a, path);
             return rc * 10 + n;  // -1 with the first row counted
         },
         -9, "AlarmAbsolute_LoadFromRow: 4th column type isn't FLOAT or INTEGER! Cannot parse correctly.\n"},
        {"a level name that is no text", "update tbl_mast_alarmlevels set al_name = X'41';",
         [](const char* path) {
             // An X'' literal is a BLOB, which SQLite does not convert for a text column, so the
             // loader meets a storage class other than TEXT.
             AlarmLevelItem l{};
             return AlarmLevel_getItem(3, &l, path);
         },
         -1, "AlarmLevel_LoadFromRow: 2nd column type isn't SQLITE_TEXT! Cannot parse correctly.\n"},
        {"a sensor type that is no text", "update tbl_mast_alarmheader set soft_id = X'30';",
         [](const char* path) {
             AlarmHeaderItem h{};
             return AlarmHeader_getItem(1, &h, path);
         },
         -1, "AlarmHeader_LoadFromRow: 4th column type isn't SQLITE_TEXT! Cannot parse correctly.\n"},
        {"a header without its spare columns",
         "create table h2 as select ah_id, ah_name, triggerOn, soft_id from tbl_mast_alarmheader; "
         "drop table tbl_mast_alarmheader; alter table h2 rename to tbl_mast_alarmheader;",
         [](const char* path) {
             // The table was rebuilt from four of its seven columns. The loader reads by position,
             // so it checks the number of columns before it touches any of them.
             AlarmHeaderItem h{};
             return AlarmHeader_getItem(1, &h, path);
         },
         -1,
         "AlarmHeader_LoadFromRow: Number of columns in node record should be 7 and not 4! Cannot parse correctly.\n"},
        {"a text reference id", "update tbl_mast_relativealarm set refval_id = 'r';",
         [](const char* path) {
             AlarmRelativeItem r[2] = {};
             int32_t n = -1;
             // Here the only row is the bad one, so the count stays 0 and the result is -1 * 10 +
             // 0 = -10.
             int rc = AlarmRelative_getItems(1, 2, &n, r, path);
             return rc * 10 + n;
         },
         -10, "AlarmRelative_LoadFromRow: 7th column type isn't INTEGER! Cannot parse correctly.\n"},
        {"a text link", "update tbl_mast_alarminnode set ah_id = 'one';",
         [](const char* path) {
             (void)path;
             // This loader is tested directly on a statement that stands on a row. The 99 is no
             // result of the loader, so a failed preparation or an empty table cannot pass for the
             // expected -1.
             DbStatement st;
             if (st.prepare(sharedDbHandle, "select * from tbl_mast_alarminnode;") != SQLITE_OK ||
                 sqlite3_step(st.stmt) != SQLITE_ROW)
                 return 99;
             AlarmLinkNodeItem l{};
             return AlarmLinkNode_LoadFromRow(st.stmt, &l);
         },
         -1, "AlarmLinkNode_LoadFromRow: 2bd column type isn't INTEGER! Cannot parse correctly.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some cases change columns or replace a table, so the schema has to be restored and not
        // just the rows.
        rebuild_database();
        add_header(db, 1, "H", AlarmQuantityRms, "0x020A", 5);
        add_safe(db, 1, "0", "10", 1, 1);
        add_absolute(db, 1, AlarmLevelIdAlert, "1");
        // The second absolute row is the one the threshold case spoils, leaving the first
        // readable.
        add_absolute(db, 1, AlarmLevelIdWarning, "2");
        (void)add_relative(db, 1, RelativeIncreasing, "1", "2", PreviousValue);
        exec_sql(db, "insert into tbl_mast_alarmlevels values (3, 'Alert', 255, 3, 0);");
        exec_sql(db, c.sql);
        testing::internal::CaptureStdout();
        int rc = c.read(db);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(out, c.line);
    }
}

// One linked header id of the wrong type discards everything its table would have given, while the
// other tables are still read.
TEST_F(AlarmTablesTest, AHeaderIdThatIsNotAnIntegerDropsItsTable)
{
    add_safe(db, 1, "0", "1", 1, 1);
    add_safe(db, 2, "0", "1", 1, 1);
    exec_sql(db,
             "insert into tbl_mast_safealarm (ah_id, lowerLimit, upperLimit, has_lowerLimit, has_upperLimit) "
             "values ('x', 0, 1, 1, 1);");
    add_absolute(db, 3, AlarmLevelIdAlert, "1");
    link(db, 1, 5);
    link(db, 2, 5);
    link(db, 3, 5);
    // The bad link comes last, after the valid safe headers 1 and 2 in link order. They are
    // dropped all the same.
    exec_sql(db, "insert into tbl_mast_alarminnode (ah_id, node_id) values ('x', 5);");
    int32_t ids[20] = {}, count = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AlarmLinkNode_GetHeaderIDsForNodeID(5, &count, 20, ids, db), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, 1);
    // With the safe table left out, absolute header 3 moves to the front and is the whole result.
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(out,
              "AlarmLinkNode_GetHeaderIDForNodeID: 1st column type in table tbl_mast_safealarm isn't INTEGER! Cannot "
              "parse correctly.\n");
}

// Goes through three states in a fixed order: tables missing on the shared connection, then a
// connection opened for the call, then no connection at all.
TEST_F(AlarmTablesTest, MissingTablesAndNoDatabase)
{
    add_header(db, 1, "H", AlarmQuantityRms, "0x020A", 5);
    // The header table is kept, because the later part reads header 1 from it.
    exec_sql(db,
             "drop table tbl_mast_alarminnode; drop table tbl_mast_absolutealarm; drop table tbl_mast_safealarm; "
             "drop table tbl_mast_relativealarm; drop table tbl_mast_alarmlevels;");
    int32_t count = -1, ids[20];
    AlarmAbsoluteItem a[3];
    AlarmRelativeItem r[2];
    AlarmSafeItem s{};
    AlarmLevelItem l{};
    AlarmHeaderItem h{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(AlarmLinkNode_GetCountForNodeID(5, &count, db), -1);
    // Without any of its tables the id list is simply empty and the return value is 0, whereas the
    // count gives -1. A caller who needs to notice the failure has to look at the count.
    EXPECT_EQ(AlarmLinkNode_GetHeaderIDsForNodeID(5, &count, 20, ids, db), 0);
    EXPECT_EQ(AlarmAbsolute_GetAlarmCountForHeaderID(1, db), -1);
    EXPECT_EQ(AlarmSafe_GetAlarmCountForHeaderID(1, db), -1);
    EXPECT_EQ(AlarmRelative_GetAlarmCountForHeaderID(1, db), -1);
    EXPECT_EQ(AlarmAbsolute_getItems(1, 3, &count, a, db), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(AlarmRelative_getItems(1, 2, &count, r, db), -1);
    EXPECT_EQ(AlarmSafe_getItem(1, &s, db), -1);
    EXPECT_EQ(AlarmLevel_getItem(1, &l, db), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("AlarmAbsolute_getItems: sqlite3_prepare => ERROR"), std::string::npos) << out;
    // A level table that cannot be queried must not be reported as a level that was not found.
    EXPECT_EQ(out.find("No alarm level found."), std::string::npos) << out;

    // The storage lent to the PC: a connection of the call's own.
    lend_storage();
    EXPECT_EQ(AlarmHeader_getItem(1, &h, db), 0);
    EXPECT_STREQ(h.name, "H");
    // Back to the shared connection, so that the calls below depend on the handle that is about to
    // be closed.
    dbAccessMode = 0;

    // No connection at all.
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    // The database file is still there, but with a null shared handle the readers cannot reach it
    // through its path in this mode.
    sharedDbHandle = nullptr;
    testing::internal::CaptureStdout();
    // The item and list readers answer -100 when there is no connection. The counting functions
    // give -1, the same as for a missing table, so their result does not tell the two apart.
    EXPECT_EQ(AlarmHeader_getItem(1, &h, db), -100);
    EXPECT_EQ(AlarmLinkNode_GetHeaderIDsForNodeID(5, &count, 20, ids, db), -100);
    EXPECT_EQ(AlarmLinkNode_GetCountForNodeID(5, &count, db), -1);
    EXPECT_EQ(AlarmAbsolute_getItems(1, 3, &count, a, db), -100);
    EXPECT_EQ(AlarmSafe_getItem(1, &s, db), -100);
    // A path in a folder that does not exist gives the same codes, and the line printed names the
    // path.
    EXPECT_EQ(AlarmRelative_getItems(1, 2, &count, r, "/no/such/folder/x.db"), -100);
    EXPECT_EQ(AlarmRelative_GetAlarmCountForHeaderID(1, "/no/such/folder/x.db"), -1);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("AlarmRelative_getItems: Can't open database: /no/such/folder/x.db\n"), std::string::npos)
        << out;
}

// The codes are written as plain numbers because the same numbers stand in the al_id and rl_type
// columns; renumbering them would misread existing databases. A code outside the known ones, such
// as level 0 or type 2, gives a fixed text and not a null pointer.
TEST_F(AlarmTablesTest, CodeNames)
{
    EXPECT_STREQ(alarm_level_name(1), "None");
    EXPECT_STREQ(alarm_level_name(3), "Alert");
    EXPECT_STREQ(alarm_level_name(4), "Warning");
    EXPECT_STREQ(alarm_level_name(5), "Danger");
    EXPECT_STREQ(alarm_level_name(0), "Unknown");
    EXPECT_STREQ(alarm_relative_type_name(0), "Increasing");
    EXPECT_STREQ(alarm_relative_type_name(1), "Decreasing");
    EXPECT_STREQ(alarm_relative_type_name(2), "Unknown");
}

}  // namespace
