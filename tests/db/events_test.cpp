// Events and narratives on real database files.
#include "db/events.h"

#include "db/timestamp.h"
#include "db_fixture.h"

#include <cstring>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

class EventsTest : public DbTest {};

TEST_F(EventsTest, EventsAreWrittenWithTheirTextBound)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        if (mode == 2)
            lend_storage();
        EventLogRecord e{};
        e.node_id = 101;
        snprintf(e.event_desc, sizeof e.event_desc, "%s", "Bearing 'hot'; checked");
        ASSERT_EQ(convertStringToTimestamp(&e.event_date, "2026-05-06 07:08:09"), 0);
        e.nar_id = 3;
        ASSERT_EQ(createEventLog(e, db, 1), 0);
        EXPECT_EQ(query_text(db,
                             "select node_id || '|' || event_desc || '|' || event_date || '|' || status || '|' || "
                             "nar_id from tbl_mast_events;"),
                  "101|Bearing 'hot'; checked|2026-05-06 07:08:09|1|3");
        e.event_date = static_cast<time_t>(INT64_MAX);
        EXPECT_EQ(createEventLog(e, db, 0), -1);
        EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_events;"), 1);
    }
    // A failed write is reported and logged.
    exec_sql(db, "drop table tbl_mast_events;");
    EventLogRecord e{};
    e.event_date = 1000000000;
    EXPECT_EQ(createEventLog(e, db, 0), 1);
    ASSERT_EQ(dbtest::logged_errors.size(), 1u);
    EXPECT_NE(dbtest::logged_errors[0].find("tbl_mast_events"), std::string::npos);
}

TEST_F(EventsTest, NarrativesInListOrderInEitherAccessMode)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        exec_sql(db,
                 "insert into tbl_mast_event_narratives values (1, 'Leak found', 3), (2, 'Noisy', 1), "
                 "(5, 'Guard missing', 2);");
        if (mode == 2)
            lend_storage();
        int32_t ids[2] = {0, 0};
        EXPECT_EQ(scanForNarratives(db, ids, 2), 2);
        EXPECT_EQ(ids[0], 2);
        EXPECT_EQ(ids[1], 5);
        NarrativeRecord n{};
        ASSERT_EQ(getNarrativeFromTable(5, db, &n), 1);
        EXPECT_STREQ(n.text, "Guard missing");
        EXPECT_EQ(n.nar_order, 2);
        NarrativeRecord untouched{};
        untouched.nar_id = 77;
        EXPECT_EQ(getNarrativeFromTable(99, db, &untouched), 0);
        EXPECT_EQ(untouched.nar_id, 77);
    }
}

// The narrative read takes the shared connection only where that reads
// what a connection of its own reads: the committed file.  While a
// transaction runs on the shared connection its write is not seen yet;
// while the storage is lent, or for another file, it opens its own.
TEST_F(EventsTest, ANarrativeReadSeesTheCommittedTextWhateverRunsOnTheSharedConnection)
{
    struct Case {
        const char* name;
        bool transaction;  // an update of the narrative left uncommitted on the shared connection
        bool lent;
        const char* path;  // nullptr: the database in use
        int found;
        const char* text;
    };
    const Case cases[] = {
        {"shared", false, false, nullptr, 1, "Guard missing"},
        {"transaction running", true, false, nullptr, 1, "Guard missing"},
        {"storage lent", false, true, nullptr, 1, "Guard missing"},
        {"another file", false, false, "/home/other.db", 0, ""},
    };
    // As in a program that has not lent its storage yet: a lend turns on
    // SQLite's shared cache for the process, under which a connection of
    // the read's own shares the shared connection's cache and its locks.
    sqlite3_enable_shared_cache(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild_database();
        exec_sql(db, "insert into tbl_mast_event_narratives values (5, 'Guard missing', 2);");
        if (c.lent)
            lend_storage();
        DbSession s;
        if (c.transaction) {
            ASSERT_EQ(db_session_begin(&s, db), 0);
            ASSERT_EQ(db_session_run(&s, "update tbl_mast_event_narratives set text='Changed' where nar_id=5;", {}), 0);
        }
        NarrativeRecord n{};
        EXPECT_EQ(getNarrativeFromTable(5, c.path ? c.path : db, &n), c.found);
        EXPECT_STREQ(n.text, c.text);
        if (c.transaction) {
            ASSERT_EQ(db_session_commit(&s), 0);
            ASSERT_EQ(getNarrativeFromTable(5, db, &n), 1);
            EXPECT_STREQ(n.text, "Changed");
        }
    }
}

TEST_F(EventsTest, NarrativeTextsForTheDisplay)
{
    struct Case {
        const char* name;
        const char* utf8;
        const char* display;  // Windows-1252
    } cases[] = {
        {"accents",
         "Entr\xC3\xA9"
         "e pali\xC3\xA8re",
         "Entr\xE9"
         "e pali\xE8re"},
        {"forty characters", "abcdefghijklmnopqrstuvwxyz0123456789ABCD", "abcdefghijklmnopqrstuvwxyz012"},
        {"no Windows-1252 form", "Valve \xE2\x86\x92 open", "Valve "},
        {"accent cut by the limit", "abcdefghijklmnopqrstuvwxyz01\xC3\xA9", "abcdefghijklmnopqrstuvwxyz01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec_sql(db,
                 std::string("delete from tbl_mast_event_narratives; insert into tbl_mast_event_narratives "
                             "values (1, '") +
                     c.utf8 + "', 1);");
        NarrativeRecord n{};
        ASSERT_EQ(getNarrativeFromTable(1, db, &n), 1);
        EXPECT_STREQ(n.text, c.display);
        EXPECT_STREQ(n.text_utf8, c.utf8);
    }
    // A refused row is still found; the record keeps what came before the failing column.
    exec_sql(db,
             "drop table tbl_mast_event_narratives; create table tbl_mast_event_narratives (nar_id INTEGER "
             "PRIMARY KEY, text, nar_order); insert into tbl_mast_event_narratives values (4, 12, 'first');");
    NarrativeRecord n{};
    EXPECT_EQ(getNarrativeFromTable(4, db, &n), 1);
    EXPECT_EQ(n.nar_id, 4);
    EXPECT_EQ(n.text[0], '\0');
}
