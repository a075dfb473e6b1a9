// demo_db.cpp: builds the demo route database.
#include "tools/demo_db.h"
#include "tools/demo_recordings.h"

#include "board/board.h"
#include "db/database.h"
#include "tools/sql_tables.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace {

// A tree node of the demo route: parent is an index into demo_nodes
// (-1 for the root).
struct DemoNode {
    int32_t id;
    // An index into the table and not an id: "Feed pump P-101" has parent 1, demo_nodes[1] is the
    // boiler house with id 2, and so 2 goes into node_parentid. A node put in the middle of the
    // table shifts the indexes after it, those used by demo_points included.
    int parent;
    const char* name;
    // The root has 0 and the nodes below it 1; the measurement points go into the same table with
    // key 2.
    int key;
    // The place among the nodes of one parent, counted from 1: under the root the boiler house is
    // 1 and the cooling water 2.
    int order;
};

// A plant tree four levels deep below its root.  Names are UTF-8, as the
// PC application writes them; two carry accents that the display shows
// through Windows-1252.
constexpr DemoNode demo_nodes[] = {
    {1, -1, "Demo plant", 0, 1},      {2, 0, "Boiler house", 1, 1},       {3, 0, "Cooling water", 1, 2},
    {4, 1, "Feed pump P-101", 1, 1},  {5, 1, "Ventilateur aspiré", 1, 2}, {6, 2, "Pompe de refroidissement", 1, 1},
    {7, 3, "Motor DE bearing", 1, 1}, {8, 3, "Pump NDE bearing", 1, 2},   {9, 4, "Entrée palier", 1, 1},
    {10, 5, "Discharge line", 1, 1},
};

// A measurement point: under a tree node (index), with its settings row.
struct DemoPoint {
    // Shares tbl_mast_nodes with the tree nodes, so it has to stay clear of their ids (1 to 10)
    // and of the load test's, which begin at 1000.
    int32_t id;
    int parent;
    // Stored as text such as "0x020A", not as a number; the alarm headers and the measurement rows
    // spell their codes the same way.
    uint32_t softid;
    const char* name;
    int interval, interval_type;  // interval 0: none
    double emissivity;  // < 0: NULL
    int filter, mixer, recordtime, samplerate;  // filter: the IIR filter's number (219 the factory's)
    int grease_id, greasegun_id, max_grease_qty;  // grease_id 0: no greasing data
};

// The lists, measurements, wave files, events and alarms in demo_db_create name these points by
// literal id, so a changed or removed id has to be followed through those statements. The order of
// the rows counts as well, as it gives each point its node_order.
constexpr DemoPoint demo_points[] = {
    {101, 6, 0x020A, "Sonvek50(ST-Ht)", 1, 2, -1, 219, 1, 0, 0, 0, 0, 0},
    {102, 6, 0x030A, "Sonvek50(DY-Ht)", 1, 3, -1, 219, 1, 10, 2, 0, 0, 0},
    {103, 6, 0x0222, "Unctor5(ST-Ht)", 1, 2, -1, 219, 1, 0, 0, 1, 1, 12},
    {104, 6, 0x0C01, "Kolvat5[10-1k](ST-Rw)", 0, 0, -1, 1, 0, 0, 0, 0, 0, 0},
    {105, 6, 0x0E01, "Kolvat5[10-1k](DY-Rw)", 0, 0, -1, 1, 0, 5, 1, 0, 0, 0},
    {106, 7, 0x020A, "Sonvek50(ST-Ht)", 1, 1, -1, 219, 1, 0, 0, 0, 0, 0},
    {107, 7, 0x0903, "Ostrel7", 1, 1, 0.95, 0, 0, 0, 0, 0, 0, 0},
    {108, 7, 0x0802, "Tachvo6", 0, 0, -1, 0, 0, 0, 0, 0, 0, 0},
    {109, 8, 0x0201, "Sonvek52(ST-Ht)", 2, 2, -1, 219, 1, 0, 0, 2, 2, 8},
    {110, 8, 0x0B01, "Nivlo5", 0, 0, -1, 0, 0, 0, 0, 0, 0, 0},
    {111, 9, 0x020A, "Sonvek50(ST-Ht)", 1, 2, -1, 219, 1, 0, 0, 0, 0, 0},
    // The mass-flow points take the codes the sensors' stores carry: the
    // Flenvo5Qir4's 0x0A04 here, the Flenvo5Qal3's and Flenvo5Qal5's
    // 0x0A02 at 114.
    {112, 9, 0x0A04, "Flenvo5Qir4", 0, 0, -1, 0, 0, 0, 0, 0, 0, 0},
    // The raw timed kind is the timed measurement of a sensor on socket 3
    // (the internal sensor's input is never the raw one, 0x040A).
    {113, 9, 0x0406, "Sonvek57(DY-Rw)", 2, 3, -1, 219, 0, 4, 4, 0, 0, 0},
    {114, 9, 0x0A02, "Flenvo5Qal2", 0, 0, -1, 0, 0, 0, 0, 0, 0, 0},
    // The timed lubrication point beside 103, greased with a recording of
    // each step: its alarm is 103's, and 103 takes its basic copies.
    {115, 6, 0x0322, "Unctor5(DY-Ht)", 1, 3, -1, 219, 1, 2, 8, 1, 1, 12},
};

// Runs statements on one connection and remembers the first failure: once ok is false, exec and
// run do nothing more. A function can therefore issue its whole list of statements without
// checking each one, and look at ok once at the end, where a failure removes the file.
struct Builder {
    // There is no destructor that closes it: whoever opened the connection closes it, on the
    // failure paths too.
    sqlite3* db = nullptr;
    bool ok = true;

    // Takes a text of one or more statements without parameters, such as the table definitions;
    // values that need binding go through run.
    void exec(const char* sql)
    {
        char* err = nullptr;
        if (ok && sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            fprintf(stderr, "demo database: %s: %s\n", err ? err : "error", sql);
            ok = false;
        }
        // Freed outside the test because SQLite allocates the message and leaves it to the caller;
        // after a success or a skipped statement err is null, which sqlite3_free accepts.
        sqlite3_free(err);
    }

    // One statement with values bound to ?1, ?2, ...
    void run(const char* sql, std::initializer_list<DbValue> values)
    {
        if (!ok)
            return;
        sqlite3_stmt* st = nullptr;
        // Compiles the first statement of the text only, so several inserts need several calls, or
        // one insert with several rows.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            fprintf(stderr, "demo database: %s: %s\n", sqlite3_errmsg(db), sql);
            ok = false;
            return;
        }
        // SQLite counts parameters from 1, so the first value of the list is ?1. A parameter used
        // twice in the statement is bound once, and one without a value in the list would be
        // stored as NULL.
        int i = 1;
        for (const DbValue& v : values) {
            switch (v.kind) {
            case DbValue::Kind::Null: sqlite3_bind_null(st, i); break;
            case DbValue::Kind::Integer: sqlite3_bind_int64(st, i, v.integer); break;
            case DbValue::Kind::Real: sqlite3_bind_double(st, i, v.real); break;
            // SQLITE_TRANSIENT has SQLite take its own copy of the text, so the caller's buffer
            // need only last until this call; -1 means the text ends at its NUL, which is kept out
            // of the value.
            case DbValue::Kind::Text: sqlite3_bind_text(st, i, v.text, -1, SQLITE_TRANSIENT); break;
            }
            ++i;
        }
        // An insert ends with SQLITE_DONE at once. A statement that yields a row would return
        // SQLITE_ROW and count as a failure here, so run is not for queries.
        if (sqlite3_step(st) != SQLITE_DONE) {
            fprintf(stderr, "demo database: %s: %s\n", sqlite3_errmsg(db), sql);
            ok = false;
        }
        // Also reached after a failed step: a statement left open would make the later
        // sqlite3_close refuse to close the connection.
        sqlite3_finalize(st);
    }
};

// For columns where 0 in the demo table means "none": an interval of 0 is stored as NULL, an
// interval of 1 as 1. Columns in which 0 is a real value, such as filter or mixer, use db_int
// instead.
DbValue int_or_null(int v) { return v ? db_int(v) : db_null(); }

// A new file with a transaction begun; false (nothing made) when the file
// exists or cannot be created.
bool builder_open(Builder* b, const char* file)
{
    // The check comes before the open because SQLITE_OPEN_CREATE opens a file that is there
    // already, and the tables would then go into somebody's existing database.
    struct stat st {};
    if (stat(file, &st) == 0) {
        fprintf(stderr, "demo database: %s exists already\n", file);
        return false;
    }
    if (sqlite3_open_v2(file, &b->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        fprintf(stderr, "demo database: cannot create %s\n", file);
        // SQLite hands out a connection even when the open fails, and it has to be closed all the
        // same to free it.
        sqlite3_close(b->db);
        b->db = nullptr;
        return false;
    }
    b->exec("begin;");
    return true;
}

// Commits and closes: 0, or -1 with the file removed after a failure.
int builder_finish(Builder* b, const char* file)
{
    // After an earlier failure this does nothing, and closing the connection rolls the open
    // transaction back. A failure of the commit itself also clears ok, so both cases reach the
    // removal below.
    b->exec("commit;");
    sqlite3_close(b->db);
    b->db = nullptr;
    if (!b->ok) {
        // Without the removal the empty or partial file would be found by the next run: the create
        // functions would refuse it, and ensure_database would take it for a finished database.
        remove(file);
        return -1;
    }
    return 0;
}

// The database of path under the board's root, made by create when missing.
int ensure_database(const char* path, int (*create)(const char*), const char* what)
{
    // Only the file's presence is looked at, not its contents, so a database that has been used
    // and changed since is left as it is. The create function gets the full path and not the one
    // relative to the board's root.
    std::string file = board_path(path);
    struct stat st {};
    if (stat(file.c_str(), &st) == 0)
        return 0;
    if (create(file.c_str()) != 0)
        return -1;
    fprintf(stderr, "demo %s database created: %s\n", what, file.c_str());
    return 0;
}

}  // namespace

// Creates the file, its tables and all rows of the demo route in one transaction, so that a
// failure at any statement leaves no database behind. An existing file is refused and left
// untouched. The rows refer to each other by literal ids, from the tree through the points to
// lists, measurements and alarms.
int demo_db_create(const char* file)
{
    struct stat st {};
    if (stat(file, &st) == 0) {
        fprintf(stderr, "demo database: %s exists already\n", file);
        return -1;
    }
    Builder b;
    if (sqlite3_open_v2(file, &b.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        fprintf(stderr, "demo database: cannot create %s\n", file);
        sqlite3_close(b.db);
        return -1;
    }
    b.exec("begin;");
    b.exec(SQL_ROUTE_TABLES);
    b.run("insert into tbl_pc_information values (1, 3, 2, 17, 0, 0, '2025-12-15 08:00:00');", {});

    // Parents stand before their children in the table, so each node_parentid names a row already
    // inserted; the root's index of -1 becomes NULL and is never used to index the table.
    for (const DemoNode& n : demo_nodes)
        b.run("insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) "
              "values (?1, ?2, ?3, ?4, ?5);",
              {db_int(n.id), db_text(n.name), n.parent < 0 ? db_null() : db_int(demo_nodes[n.parent].id), db_int(n.key),
               db_int(n.order)});

    // The ids 1 and 2 of the greases here and of the grease guns below are the ones that grease_id
    // and greasegun_id name in demo_points.
    b.run("insert into tbl_mast_grease (grease_id, grease_type) values (1, 'Lithium EP2'), (2, 'Polyurea HT');", {});
    b.run("insert into tbl_mast_greasegun (greasegun_id, greasegun_name, amount_of_grease_half_stroke) "
          "values (1, 'GG-01', 1.5), (2, 'GG-02', 0.8);",
          {});

    // Runs on over all points and does not restart for each parent: 101 to 105 get 1 to 5 and 115,
    // under the same node, gets 15. Siblings thus keep the table's order, though with gaps in the
    // numbers.
    int order = 1;
    for (const DemoPoint& p : demo_points) {
        // "0x" with four hexadecimal digits and the NUL takes 7 bytes. The buffer is reused for
        // the next point, which is fine since run binds copies.
        char softid[8];
        snprintf(softid, sizeof softid, "0x%04X", p.softid);
        b.run("insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) "
              "values (?1, ?2, ?3, 2, ?4);",
              {db_int(p.id), db_text(p.name), db_int(demo_nodes[p.parent].id), db_int(order++)});
        // A point without a grease_id has NULL in all greasing columns, not 0. Points 103, 109 and
        // 115 have one and share the bearing, speed and shot counts below; only the quantity
        // differs.
        bool greasing = p.grease_id != 0;
        // The list holds 20 values in the order ?1 to ?20, while the columns also take the
        // constants 50 and 30 between ?9 and ?10; a new column has to be added in all three
        // places. The shot limit is twice the quantity: 12 for point 103 gives 24 shots, 8 for
        // point 109 gives 16. A negative emissivity becomes NULL.
        b.run("insert into tbl_mast_categorydetail (node_id, cat_intervel, intervel_type, soft_id, emissivity, filter, "
              "mixer, recordtime, samplerate, sensivity, volume, grease_id, greasegun_id, bearing_id, max_grease_qty, "
              "max_grease_shot, bearing_rotating_speed, replenishment, nb_shot_step1, nb_shot_step2, "
              "nb_shot_other_step, churning_time) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 50, 30, ?10, ?11, ?12, "
              "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20);",
              {db_int(p.id),
               int_or_null(p.interval),
               int_or_null(p.interval_type),
               db_text(softid),
               p.emissivity < 0 ? db_null() : db_real(p.emissivity),
               db_int(p.filter),
               db_int(p.mixer),
               db_int(p.recordtime),
               db_int(p.samplerate),
               int_or_null(p.grease_id),
               int_or_null(p.greasegun_id),
               greasing ? db_int(6205) : db_null(),
               int_or_null(p.max_grease_qty),
               greasing ? db_int(p.max_grease_qty * 2) : db_null(),
               greasing ? db_int(1480) : db_null(),
               greasing ? db_int(30) : db_null(),
               greasing ? db_int(2) : db_null(),
               greasing ? db_int(2) : db_null(),
               greasing ? db_int(1) : db_null(),
               greasing ? db_int(3) : db_null()});
    }

    // The ids 1 to 3 are used as lst_id by the list nodes below. There ln_id is unique over all
    // lists while ln_order counts within one list: point 115 has ln_id 17 and still comes second
    // in the greasing round.
    b.run("insert into tbl_mast_lists (lst_id, lst_name, df_id, lst_order, lst_spare1, lst_spare2) "
          "values (1, 'Weekly round', 0, 1, 0, 0), (2, 'Greasing round', 0, 2, 0, 0), "
          "(3, 'Full round', 0, 3, 0, 0);",
          {});
    // The full round holds a point of every kind survey mode measures: the
    // internal sensor free-running and timed, the Sonvek57 of socket 3
    // timed (the raw kind), temperature, speed, the Sonvek52 of socket 2,
    // humidity, mass flow and the accelerometer's free-running and timed
    // kinds.  The greasing
    // round greases the lubrication points 103 and 115, then measures 109.
    b.run("insert into tbl_mast_listnodes (ln_id, lst_id, node_id, ln_order) values (1, 1, 101, 1), (2, 1, 106, 2), "
          "(3, 1, 107, 3), (4, 1, 111, 4), (5, 2, 103, 1), (6, 2, 109, 3), (17, 2, 115, 2), "
          "(7, 3, 111, 1), (8, 3, 102, 2), (9, 3, 113, 3), (10, 3, 107, 4), (11, 3, 108, 5), (12, 3, 109, 6), "
          "(13, 3, 110, 7), (14, 3, 114, 8), (15, 3, 104, 9), (16, 3, 105, 10);",
          {});

    // A few earlier measurements of the internal sensor's points.
    struct DemoMeasurement {
        int32_t node_id;
        double rms, peak;
        const char* when;
    };
    // Two dates for point 101 give it a history, while 106 and 111 have only one row each, both
    // from November; the conditional survey described further down depends on these dates staying
    // old.
    constexpr DemoMeasurement measurements[] = {
        {101, 21.4, 27.9, "2025-12-05 09:12:40"},
        {101, 23.0, 30.2, "2025-12-12 09:15:03"},
        {106, 35.8, 41.1, "2025-11-15 09:31:55"},
        {111, 18.2, 22.6, "2025-11-15 10:02:17"},
    };
    // ?3 stands twice in the statement, so mes_peak and mes_realpeak get the same number: the
    // first row stores 27.9 in both.
    for (const DemoMeasurement& m : measurements)
        b.run(
            "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
            "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
            "mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values (?1, 0, '0x020A', ?2, ?3, 40.0, 3, "
            "38400, 1, ?4, 0, 0, null, '2025-06-01 00:00:00', ?3, 0, 0);",
            {db_int(m.node_id), db_real(m.rms), db_real(m.peak), db_text(m.when)});
    // Timed ultrasound measurements with their recordings.
    b.run("insert into tbl_tran_measur_ultraextended (mes_id, node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
          "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
          "mes_senlcdate, mes_inslcdate, mes_avgrpm, mes_realpeak, mes_recordtime) values "
          "(1, 102, 0, '0x030A', 24.5, 31.0, 40.0, 3, 38400, 1, '2025-12-12 09:20:00', 0, 0, null, "
          "'2025-06-01 00:00:00', 0, 31.5, 10), "
          "(2, 102, 0, '0x030A', 26.1, 33.4, 40.0, 3, 38400, 1, '2025-12-19 09:22:10', 0, 0, null, "
          "'2025-06-01 00:00:00', 0, 33.9, 10);",
          {});
    // mes_id and node_id together lead to the timed measurement, so they must match the two rows
    // just inserted. The sample count is the rate times the record time: 8000 per second for 10
    // seconds gives 80000. Only rows are made here, no sound files.
    b.run("insert into tbl_trans_wavefiles (wave_id, mes_id, node_id, wave_name, sample_rate, noof_samples, "
          "bits_persample) values (1, 1, 102, '/home/recording1.wav', 8000, 80000, 16), "
          "(2, 2, 102, '/home/recording2.wav', 8000, 80000, 16);",
          {});
    // The other measurement tables, one or two rows each.
    b.run("insert into tbl_tran_measur_tempbasic (node_id, mes_flag, mes_softid, mes_rms, mes_datetime, mes_senserial, "
          "mes_instserial, mes_senlcdate, mes_inslcdate, mes_emissivity) values "
          "(107, 0, '0x0903', 48.2, '2025-12-12 09:35:00', 0, 0, null, '2025-06-01 00:00:00', 0.95);",
          {});
    // As in the temperature table, the reading is kept in mes_rms whatever its unit: 1482.0 here
    // is a speed, 48.2 above a temperature.
    b.run("insert into tbl_tran_measur_rpmbasic (node_id, mes_flag, mes_softid, mes_rms, mes_datetime, mes_senserial, "
          "mes_instserial, mes_senlcdate, mes_inslcdate) values "
          "(108, 0, '0x0802', 1482.0, '2025-12-12 09:37:00', 0, 0, null, '2025-06-01 00:00:00');",
          {});
    // This table has no mes_rms; the two readings of one measurement have a column each.
    b.run("insert into tbl_tran_measur_humiditybasic (node_id, mes_flag, mes_softid, mes_dry, mes_relativehumidity, "
          "mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, mes_inslcdate) values "
          "(110, 0, '0x0B01', 21.5, 58.0, '2025-12-12 09:45:00', 0, 0, null, '2025-06-01 00:00:00');",
          {});
    // The row belongs to point 112, so point 114, the mass-flow point of the full round, starts
    // without an earlier measurement.
    b.run("insert into tbl_tran_measur_massflowbasic (node_id, mes_flag, mes_softid, mes_rms, mes_datetime, "
          "mes_senserial, mes_instserial, mes_senlcdate, mes_inslcdate) values "
          "(112, 0, '0x0A04', 12.7, '2025-12-12 10:05:00', 0, 0, null, '2025-06-01 00:00:00');",
          {});
    // Free-running, hence a record time of 0 and no entry among the wave files, unlike the timed
    // row that follows.
    b.run("insert into tbl_tran_measur_accelerobasic (node_id, mes_flag, mes_softid, mes_rms, mes_realpeak, "
          "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
          "mes_senlcdate, mes_inslcdate, mes_speed, mes_recordtime, mes_samplerate) values "
          "(104, 0, '0x0C01', 1.8, 5.2, 10.0, 1, 0, 0, '2025-12-12 09:25:00', 0, 0, null, '2025-06-01 00:00:00', "
          "2.1, 0, 25600);",
          {});
    // The mes_id of 1 also occurs in tbl_tran_measur_ultraextended: each timed table numbers its
    // own rows, so a wave file's mes_id means little without its node_id.
    b.run("insert into tbl_tran_measur_acceleroextended (mes_id, node_id, mes_flag, mes_softid, mes_rms, mes_realpeak, "
          "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
          "mes_senlcdate, mes_inslcdate, mes_avgrpm, mes_recordtime, mes_speed) values "
          "(1, 105, 0, '0x0E01', 2.2, 6.4, 10.0, 1, 0, 0, '2025-12-12 09:27:00', 0, 0, null, '2025-06-01 00:00:00', "
          "1480, 5, 2.6);",
          {});
    // Again rate times record time, 25600 for 5 seconds, which gives 128000 samples; wave_id goes
    // on from the two ultrasound recordings, as they share the table.
    b.run("insert into tbl_trans_wavefiles (wave_id, mes_id, node_id, wave_name, sample_rate, noof_samples, "
          "bits_persample) values (3, 1, 105, '/home/recording3.wav', 25600, 128000, 16);",
          {});
    // Measurements of two points of the weekly round taken at the board's
    // time of making, so that a conditional survey started then finds them
    // not due and the other two (last measured in November) due.
    char now[32];
    // Taken from the board's clock and written as local time, which is how stored time stamps are
    // read back; with UTC the two rows would seem hours old or lie in the future wherever the zone
    // differs from UTC.
    time_t t = board_time();
    struct tm local {};
    localtime_r(&t, &local);
    strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local);
    b.run("insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
          "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
          "mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values (101, 0, '0x020A', 22.1, 28.4, 40.0, 3, "
          "38400, 1, ?1, 0, 0, null, '2025-06-01 00:00:00', 28.4, 0, 0);",
          {db_text(now)});
    // Point 107 is the second one measured "now"; together with 101 above it leaves 106 and 111 as
    // the due half of the weekly round.
    b.run("insert into tbl_tran_measur_tempbasic (node_id, mes_flag, mes_softid, mes_rms, mes_datetime, mes_senserial, "
          "mes_instserial, mes_senlcdate, mes_inslcdate, mes_emissivity) values "
          "(107, 0, '0x0903', 47.9, ?1, 0, 0, null, '2025-06-01 00:00:00', 0.95);",
          {db_text(now)});

    // The op_id values are what the logbook's sessions refer to; the third operator has no session
    // there.
    b.run("insert into tbl_mast_operators (op_id, op_name) values (1, 'Anna de Vries'), (2, 'Jean Dupré'), "
          "(3, 'Service');",
          {});
    b.run("insert into tbl_mast_logbook (session, op_id) values ('2025-12-05 08:55:00', 1), "
          "('2025-12-12 08:58:00', 2);",
          {});
    // Narratives 1 and 2 are the lubrication assistant's automatic
    // messages; the operator's own follow.
    b.run("insert into tbl_mast_event_narratives (nar_id, text, nar_order) values (1, 'Lubrication Needed', 5), "
          "(2, 'Lubrication NOT Needed', 6), (3, 'Guard missing', 3), (4, 'Température élevée', 4), "
          "(5, 'Fuite d''huile', 2), (6, 'Bearing noisy', 1);",
          {});
    // nar_id 6 is the narrative inserted just before with the same text, and the event also keeps
    // that text itself in event_desc.
    b.run("insert into tbl_mast_events (node_id, event_desc, event_date, status, nar_id) values "
          "(106, 'Bearing noisy', '2025-12-12 09:32:10', 0, 6);",
          {});
    b.run("insert into tbl_mast_unit (unit_type, unit_text, unit_factor_a, unit_factor_b, unit_value) values "
          "(3, 'g', 1.0, 0.0, 0);",
          {});

    // Alarms.  Every point of the internal sensor (0x020A) watches its RMS
    // with absolute thresholds: above 40.0 dBuV Alert, above 50.0 Warning,
    // above 60.0 Danger.  The infrared temperature point has a safe zone
    // open below (at most 80.0 degrees C); the Sonvek52 point watches its
    // RMS relative to its previous measurement (6 dB up a warning, 12 dB up
    // a danger; without an earlier measurement the kept value 25.0 serves).
    // The timed point 113 of the full round has every kind: the absolute
    // thresholds of the internal sensor, a safe zone of 10.0 to 40.0 and a
    // relative rise of 3 (warning) and 6 dB (danger); its timed neighbour
    // 102 has none.  The lubrication point 103 needs grease above 35.0
    // dBuV (Alert); its timed reading 115 takes the same alarm.
    b.run("insert into tbl_mast_alarmlevels (al_id, al_name, al_color, al_order, al_spare) values "
          "(1, 'None', 16777215, 1, 0), (2, 'Normal', 65280, 2, 0), (3, 'Alert', 255, 3, 0), "
          "(4, 'Warning', 16753920, 4, 0), (5, 'Danger', 16711680, 5, 0);",
          {});
    // The ah_id given here ties the alarm together: the limits in the following tables and the
    // points in tbl_mast_alarminnode all name it. An alarm may have limits of several kinds, as 4
    // has both a safe zone and a relative rise.
    b.run("insert into tbl_mast_alarmheader (ah_id, ah_name, triggerOn, soft_id, ah_description, ah_spare1, "
          "ah_spare2) values (1, 'Bearing RMS', 0, '0x020A', 'Absolute RMS levels', 0, 0), "
          "(2, 'Bearing temperature', 11, '0x0903', 'Upper temperature limit', 0, 0), "
          "(3, 'RMS trend', 0, '0x0201', 'Rise against the previous RMS', 0, 0), "
          "(4, 'Timed RMS', 0, '0x0406', 'Zone and trend of the timed RMS', 0, 0), "
          "(5, 'Lubrication RMS', 0, '0x0222', 'Grease needed above this level', 0, 0);",
          {});
    // al_id names a row of tbl_mast_alarmlevels, so 3, 4 and 5 are Alert, Warning and Danger.
    // Alarm 1 has one row for each of them, alarm 5 has the single Alert at 35.0.
    b.run("insert into tbl_mast_absolutealarm (det_id, ah_id, al_id, threshold, valid_on) values "
          "(1, 1, 3, 40.0, 1), (2, 1, 4, 50.0, 1), (3, 1, 5, 60.0, 1), (4, 5, 3, 35.0, 1);",
          {});
    // The has_ columns say which limits count: the first zone has no lower limit, marked by 0
    // beside the NULL, and the second has both.
    b.run("insert into tbl_mast_safealarm (ID, ah_id, lowerLimit, upperLimit, has_lowerLimit, has_upperLimit) "
          "values (1, 2, NULL, 80.0, 0, 1), (2, 4, 10.0, 40.0, 1, 1);",
          {});
    b.run("insert into tbl_mast_relativealarm (det_id, ah_id, is_refvalue, refval_id) values (1, 3, 0, NULL), "
          "(2, 4, 0, NULL);",
          {});
    // det_id is that of the relative alarm inserted just before, not an alarm header's: det_id 1
    // belongs to header 3 and det_id 2 to header 4. Against an earlier value of 25.0 the first row
    // puts the warning at 31.0 and the danger at 37.0.
    b.run("insert into tbl_mast_relativelevels (det_id, rl_type, warning_value, danger_value) values "
          "(1, 0, 6.0, 12.0), (2, 0, 3.0, 6.0);",
          {});
    b.run("insert into tbl_mast_relative_values (rv_id, node_id, ah_id, latest_value) values (1, 109, 3, 25.0);", {});
    // One row for each pair of alarm and point, so a point can have several: 113 has alarm 1 for
    // its absolute thresholds and alarm 4 for zone and trend. Point 115 has no row of its own.
    b.run("insert into tbl_mast_alarminnode (ID, ah_id, node_id) values (1, 1, 101), (2, 1, 106), (3, 1, 111), "
          "(4, 2, 107), (5, 3, 109), (6, 1, 113), (7, 4, 113), (8, 5, 103);",
          {});
    // Skipped when a statement has failed; the close then rolls everything back and the file is
    // removed.
    b.exec("commit;");
    sqlite3_close(b.db);
    if (!b.ok) {
        remove(file);
        return -1;
    }
    return 0;
}

namespace {

// The load test's ids lie above the demo's own (115 at most) and run on without gaps: this node,
// the machine, its positions, then the points.
constexpr int32_t LOAD_TEST_ID = 1000;
constexpr int32_t MACHINE_ID = 1001;
constexpr int32_t FIRST_POSITION_ID = 1002;
// The most positions the machine gets; with 1999 of them their ids run from 1002 to 3000 and the
// points start at 3001.
constexpr int MACHINE_POSITIONS_MAX = 1999;
constexpr time_t LOAD_TEST_LATEST = 1764547200;  // 2025-12-01 00:00:00 UTC

// One statement run for many rows, prepared once.
struct Repeated {
    sqlite3_stmt* st = nullptr;
    // A failed prepare leaves st null; run then returns false, so the error shows at the first row
    // and the constructor needs no report of its own.
    Repeated(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Repeated() { sqlite3_finalize(st); }
    // A copy would finalize the same statement a second time.
    Repeated(const Repeated&) = delete;
    Repeated& operator=(const Repeated&) = delete;
    bool run(std::initializer_list<DbValue> values)
    {
        if (!st)
            return false;
        // A statement that has been stepped must be reset before its parameters can be bound
        // again. The reset keeps the old values, so each call has to pass the full list or a value
        // of the previous row would stay.
        sqlite3_reset(st);
        int i = 1;
        for (const DbValue& v : values) {
            if (v.kind == DbValue::Kind::Integer)
                sqlite3_bind_int64(st, i, v.integer);
            else if (v.kind == DbValue::Kind::Real)
                sqlite3_bind_double(st, i, v.real);
            else if (v.kind == DbValue::Kind::Text)
                sqlite3_bind_text(st, i, v.text, -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(st, i);
            ++i;
        }
        return sqlite3_step(st) == SQLITE_DONE;
    }
};

// Adds a wide machine, its positions, their points and many measurements to a demo database that
// exists already. All rows go in by prepared statements within one transaction, since a commit for
// each row would make thousands of rows very slow. Returns -1 on failure and leaves removing the
// file to demo_db_create_load.
int add_load_test(const char* file, const DemoLoadTest& load)
{
    const int nodes = load.nodes, measurements = load.measurements;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error here and is not made anew without
    // tables.
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    bool ok = sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr) == SQLITE_OK;
    int existing = 0;
    {
        // The block ends the query before the inserts begin, as the destructor finalizes it.
        Repeated count(db, "select count(*) from tbl_mast_nodes;");
        if (count.st && sqlite3_step(count.st) == SQLITE_ROW)
            existing = sqlite3_column_int(count.st, 0);
    }
    // nodes is the size of the whole tree, so the rows present and the two nodes above the
    // positions are taken off. For 1000 nodes with 25 present, room is 973, which makes 324
    // positions and 649 points, 1000 in all. The lower bounds of 1 keep a position and a point
    // even when nodes is too small; the tree then comes out larger than asked, 29 nodes for a
    // request of 10.
    const int room = nodes - existing - 2;
    const int positions = std::clamp(room / 3, 1, MACHINE_POSITIONS_MAX);
    const int points = std::max(room - positions, 1);
    {
        // The statements live in this block so that they are finalized before the connection is
        // closed at the end, which SQLite refuses while any is open.
        Repeated node(db,
                      "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) "
                      "values (?1, ?2, ?3, ?4, ?5);");
        // Only the node id varies; every load test point has the same settings, an internal
        // sensor's with an interval.
        Repeated settings(db,
                          "insert into tbl_mast_categorydetail (node_id, cat_intervel, intervel_type, soft_id, "
                          "filter, mixer, recordtime, samplerate, sensivity, volume) values (?1, 1, 2, '0x020A', "
                          "3, 1, 0, 0, 50, 30);");
        // The first node hangs under the demo plant (id 1) with order 3, behind the root's two own
        // children. Here and in the loops, ok stops the work at the first insert that fails.
        ok = ok && node.run({db_int(LOAD_TEST_ID), db_text("Load test"), db_int(1), db_int(1), db_int(3)}) &&
            node.run({db_int(MACHINE_ID), db_text("Wide machine"), db_int(LOAD_TEST_ID), db_int(1), db_int(1)});
        char name[32];
        for (int i = 0; ok && i < positions; ++i) {
            snprintf(name, sizeof name, "Position %04d", i + 1);
            ok = node.run({db_int(FIRST_POSITION_ID + i), db_text(name), db_int(MACHINE_ID), db_int(1), db_int(i + 1)});
        }
        // The points' ids follow the last position's: with 324 positions the first point is 1326.
        const int32_t first_point = FIRST_POSITION_ID + positions;
        // Deals the points out to the positions in turn. With 324 positions, point k = 323 goes to
        // the last one with order 1, and k = 324 to the first one again with order 2, so the
        // positions differ by one point at most.
        for (int k = 0; ok && k < points; ++k) {
            snprintf(name, sizeof name, "Sonvek50 %05d", k + 1);
            ok = node.run({db_int(first_point + k), db_text(name), db_int(FIRST_POSITION_ID + k % positions), db_int(2),
                           db_int(k / positions + 1)}) &&
                settings.run({db_int(first_point + k)});
        }
        Repeated row(db,
                     "insert into tbl_tran_measur_ultrabasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
                     "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "
                     "mes_instserial, mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) "
                     "values (?1, 0, '0x020A', ?2, ?3, 40.0, 3, 38400, 1, ?4, 0, 0, null, '2025-06-01 00:00:00', "
                     "?3, 0, 0);");
        // A negative point_measurements stands for a tenth of the rows and 3 more, 103 of 1000.
        // The minimum keeps the share within the rows there are: of 2 rows both go to the first
        // point, not 3.
        const int on_first =
            std::min(measurements, load.point_measurements < 0 ? measurements / 10 + 3 : load.point_measurements);
        char when[32];
        int others = 0;  // rows of the other points so far
        // In a round's order with 3 of 10 rows on the first point, the whole part of (i + 1) * 3 /
        // 10 rises at i = 3, 6 and 9, which are its rows, 3 exactly. The products are taken in 64
        // bits since they can pass the range of int. With no measurements the loop never runs, and
        // so never divides by 0.
        for (int i = 0; ok && i < measurements; ++i) {
            // In a round's order the first point's rows fall evenly among
            // the others' (row i is the first point's where the share of
            // rows up to it reaches a whole row more); else they come first.
            const bool on_point = load.round_order ? (static_cast<int64_t>(i) + 1) * on_first / measurements !=
                    static_cast<int64_t>(i) * on_first / measurements
                                                   : i < on_first;
            // The other points take the remaining rows in turn, counted by others and not by i, so
            // the first point's rows leave no gaps among them. With 4 points they get offsets 1,
            // 2, 3, 1 and so on. A single point takes every row, which also avoids a remainder by
            // 0.
            int32_t point = on_point || points == 1 ? first_point : first_point + 1 + others % (points - 1);
            if (!on_point)
                ++others;
            // Rows are a minute apart and rise in time with i; the last one falls a minute before
            // LOAD_TEST_LATEST, at 2025-11-30 23:59:00. Formatting in UTC makes the stored text
            // the same whatever zone the host has.
            time_t t = LOAD_TEST_LATEST - static_cast<time_t>(measurements - i) * 60;
            struct tm utc {};
            gmtime_r(&t, &utc);
            strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &utc);
            // Repeats after 200 rows, from 20.0 up to 39.9 in steps of 0.1: row 57 gets 25.7 with
            // a peak of 31.7. Equal input thus gives equal rows.
            double rms = 20.0 + (i % 200) / 10.0;
            ok = row.run({db_int(point), db_real(rms), db_real(rms + 6.0), db_text(when)});
        }
    }
    ok = ok && sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message has to be read before the close, as it belongs to the connection. An uncommitted
    // transaction is rolled back by that close.
    if (!ok)
        fprintf(stderr, "demo database: load test rows: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok ? 0 : -1;
}

}  // namespace

// Sets the size only; how the rows are shared out and ordered follows the defaults of
// DemoLoadTest.
int demo_db_create_sized(const char* file, int nodes, int measurements)
{
    return demo_db_create_load(file, DemoLoadTest{nodes, measurements});
}

// Makes the plain demo database first, committed and closed, and then opens it again for the load
// test's rows.
int demo_db_create_load(const char* file, const DemoLoadTest& load)
{
    // Nothing is removed here: demo_db_create cleans up after itself, and it also fails when the
    // file was there before, which must then survive.
    if (demo_db_create(file) != 0)
        return -1;
    if (add_load_test(file, load) != 0) {
        // The demo part is complete by now, but a file without the load asked for would pass for a
        // finished one.
        remove(file);
        return -1;
    }
    return 0;
}

int demo_db_ensure_route_database()
{
    std::string file = board_path(ROUTE_DB_PATH);
    struct stat st {};
    if (stat(file.c_str(), &st) == 0)
        return 0;
    // The database comes first, since demo_recordings_write is given its path; after a failed
    // creation the recordings are not attempted.
    if (demo_db_create(file.c_str()) != 0 || demo_recordings_write(file.c_str()) != 0)
        return -1;
    fprintf(stderr, "demo route database created: %s\n", file.c_str());
    return 0;
}

// Builds the tank test database with the route tables and the tank test's own beside them, in one
// transaction as demo_db_create does, and with the same refusal of an existing file.
int demo_db_create_tank_test(const char* file)
{
    struct stat st {};
    if (stat(file, &st) == 0) {
        fprintf(stderr, "demo database: %s exists already\n", file);
        return -1;
    }
    Builder b;
    if (sqlite3_open_v2(file, &b.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        fprintf(stderr, "demo database: cannot create %s\n", file);
        sqlite3_close(b.db);
        return -1;
    }
    b.exec("begin;");
    b.exec(SQL_ROUTE_TABLES);
    b.exec(SQL_TANKTEST_TABLES);
    b.run("insert into tbl_pc_information values (1, 3, 2, 17, 0, 0, '2025-12-15 08:00:00');", {});
    // One tank with two test positions, each with its reference and interval node, and under each of these
    // the points the probes' measurements are stored to: the black probe's (Dweln73) and the red probe's
    // (Dweln78), their reference codes 0x0212 and 0x0213, their interval test codes 0x0512 and 0x0513 raised
    // by 100.
    b.run("insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) values "
          "(1, 'Tank farm', NULL, 0, 1), (2, 'Tank T-1', 1, 1, 1), (3, 'Hatch A', 2, 1, 1), "
          "(4, 'Hatch B', 2, 1, 2), (31, 'Reference', 3, 5, 1), (32, 'Interval test', 3, 6, 2), "
          "(41, 'Reference', 4, 5, 1), (42, 'Interval test', 4, 6, 2), "
          "(33, 'Dweln73', 31, 2, 1), (34, 'Dweln78', 31, 2, 2), (35, 'Dweln73', 32, 2, 1), (36, 'Dweln78', 32, 2, 2), "
          "(43, 'Dweln73', 41, 2, 1), (44, 'Dweln78', 41, 2, 2), (45, 'Dweln73', 42, 2, 1), (46, 'Dweln78', 42, 2, 2);",
          {});
    // The interval codes are stored with 100 (decimal, 0x64) added: 0x0512 becomes 0x0576 and
    // 0x0513 becomes 0x0577. The reference codes 0x0212 and 0x0213 go in unchanged.
    b.run("insert into tbl_mast_categorydetail (node_id, soft_id) values (33, '0x0212'), (34, '0x0213'), "
          "(35, '0x0576'), (36, '0x0577'), (43, '0x0212'), (44, '0x0213'), (45, '0x0576'), (46, '0x0577');",
          {});
    // This measurement and the ones below belong to Hatch A; Hatch B, nodes 41 to 46, has none, so
    // both a tested and an untested position are there.
    b.run("insert into tbl_tran_measur_qvkrefbasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
          "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
          "mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values (31, 0, '0x0612', 71.5, 78.0, 30.0, 2, "
          "40000, 1, '2025-12-14 10:00:00', 0, 0, null, '2025-06-01 00:00:00', 78.5, 0, 0);",
          {});
    // The summary of one interval test. Its 21.0, 26.5 and 27.0 are those of the highest of the
    // three rows inserted next, and its time is that of the first.
    b.run("insert into tbl_tran_measur_qvktestsummary (mes_id, node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
          "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, "
          "mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) values (1, 32, 0, '0x0612', "
          "21.0, 26.5, 30.0, 2, 40000, 1, '2025-12-14 10:05:00', 0, 0, '2008-01-01 00:00:00', "
          "'2025-06-01 00:00:00', 27.0, 3, 0);",
          {});
    // The last column, sum_mes_id, is 1 in all three rows and names the summary above; a changed
    // mes_id there has to be changed here too.
    b.run("insert into tbl_tran_measur_qvktestbasic (node_id, mes_flag, mes_softid, mes_rms, mes_peak, mes_sensivity, "
          "mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, mes_instserial, mes_senlcdate, "
          "mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate, sum_mes_id) values "
          "(32, 0, '0x0612', 20.0, 24.0, 30.0, 2, 40000, 1, '2025-12-14 10:05:00', 0, 0, null, '2025-06-01 00:00:00', "
          "24.5, 1, 0, 1), "
          "(32, 0, '0x0612', 21.0, 26.5, 30.0, 2, 40000, 1, '2025-12-14 10:05:04', 0, 0, null, '2025-06-01 00:00:00', "
          "27.0, 1, 0, 1), "
          "(32, 0, '0x0612', 19.5, 23.0, 30.0, 2, 40000, 1, '2025-12-14 10:05:09', 0, 0, null, '2025-06-01 00:00:00', "
          "23.5, 1, 0, 1);",
          {});
    b.exec("commit;");
    sqlite3_close(b.db);
    if (!b.ok) {
        remove(file);
        return -1;
    }
    return 0;
}

int demo_db_ensure_tank_test_database()
{
    std::string file = board_path(TANKTEST_DB_PATH);
    struct stat st {};
    if (stat(file.c_str(), &st) == 0)
        return 0;
    // The tank test database has no recordings to write, so creating it is the whole job.
    if (demo_db_create_tank_test(file.c_str()) != 0)
        return -1;
    fprintf(stderr, "demo tank test database created: %s\n", file.c_str());
    return 0;
}

int demo_db_create_hatch_test(const char* file)
{
    Builder b;
    // builder_open has reported the reason and closed the connection by then, so there is nothing
    // to clean up, and a file that existed before is kept.
    if (!builder_open(&b, file))
        return -1;
    b.exec(SQL_BRISEL_TABLES);
    b.run("insert into tbl_pc_information values (1, 2, 1, 2, 0, 0, '2025-12-15 08:00:00');", {});
    // The surveys below name these rows by id in operatorId: the ended one has operator 2, the
    // open one operator 1.
    b.run("insert into tbl_operator (id, name, certificateNr, expireDate, spare1, spare2, datetime, active) values "
          "(1, 'VAN DIJK', 'QRD00000017', '2027-06-30 12:00:00', 0, 0, '2025-01-10 09:00:00', 1), "
          "(2, 'BAKKER', 'QRD00000009-1', '2026-12-31 12:00:00', 0, 0, '2025-01-10 09:05:00', 1), "
          "(3, 'MORGAN', 'QRD00000023', '2027-03-31 12:00:00', 0, 0, '2025-02-01 10:00:00', 1);",
          {});
    // An ended survey and an open one, as the PC application left them.
    b.run("insert into tbl_survey (id, immo, operatorId, functionalTestBegin, functionalTestEnd, spare1, spare2, "
          "datetime, active, vesselName, portname, sensor1Octavon, sensor2Octavon, sensor3Octavon, sensor4Octavon, "
          "sensor5Octavon, sensor6Octavon, sensor7Octavon, sensor8Octavon) values "
          "(1, '9321483', 2, 1, 1, 0, 0, '2025-11-04 08:30:00', 1, 'NORDIC STAR', 'ROTTERDAM', 1102, 1098, 1110, "
          "1105, 1099, 1101, 1107, 1096), "
          "(2, '9505821', 1, 1, 0, 0, 0, '2025-12-16 07:45:00', 1, 'ATLANTIC DAWN', 'ANTWERPEN', 1104, 1100, 1093, "
          "1108, 1102, 1097, 1106, 1101);",
          {});
    // One row for each closed position, two in each survey. The columns run hatch, subhatch, hold
    // here but hold, hatch, subhatch in the two tables that follow, so values can't be copied
    // across in the same order.
    b.run("insert into tbl_panelinfo (id, surveyId, nrOfHatch, nrOfSubHatch, nrOfHold, nrOfPanels, spare1, spare2, "
          "datetime, active) values "
          "(1, 1, 1, 0, 1, 4, 0, 35, '2025-11-04 09:00:00', 1), "
          "(2, 1, 2, 0, 1, 4, 0, 38, '2025-11-04 10:10:00', 1), "
          "(3, 2, 1, 0, 1, 3, 2, 42, '2025-12-16 08:00:00', 1), "
          "(4, 2, 2, 0, 1, 4, 2, 40, '2025-12-16 09:20:00', 1);",
          {});
    // One emitter place for each position in tbl_panelinfo, matched by survey, hold, hatch and
    // subhatch together, as the hatch numbers 1 and 2 occur in both surveys.
    b.run("insert into tbl_emmitter_coord (surveyId, x_coordinate, y_coordinate, hold, hatch, subhatch) values "
          "(1, 55, 25, 1, 1, 0), (1, 52, 22, 1, 2, 0), (2, 49, 25, 1, 1, 0), (2, 61, 19, 1, 2, 0);",
          {});
    // Open hatch in and out around the leaks of each closed position; the
    // open survey's last position has its open hatch value only.
    b.exec("insert into tbl_measurement (surveyId, x_coordinate, y_coordinate, hold, hatch, subhatch, maxrms, rms, "
           "amplification, filter, mixer, sensorNr, spare1, spare2, type, comment, datetime, active, x2_coordinate, "
           "y2_coordinate, equipCalDate, sensorCalDate) values "
           "(1, 0, 0, 1, 1, 0, 104.6, 101.2, 10, 2, 1, 1, 0, 0, 1, ' ', '2025-11-04 09:05:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(1, 34, 12, 1, 1, 0, 71.3, 66.0, 30, 2, 1, 1, 0, 0, 2, 'CORNER SEAL', '2025-11-04 09:20:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(1, 20, 40, 1, 1, 0, 64.8, 60.1, 30, 2, 1, 1, 0, 0, 3, 'CROSS JOINT', '2025-11-04 09:31:00', 1, 50, 40, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(1, 0, 0, 1, 1, 0, 103.9, 100.4, 10, 2, 1, 1, 0, 0, 5, ' ', '2025-11-04 09:50:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(1, 0, 0, 1, 2, 0, 105.1, 102.0, 10, 2, 1, 1, 0, 0, 1, ' ', '2025-11-04 10:15:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(1, 95, 5, 1, 2, 0, 58.2, 55.5, 30, 2, 1, 1, 0, 0, 4, 'DRAIN AFT', '2025-11-04 10:40:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(1, 0, 0, 1, 2, 0, 104.2, 101.1, 10, 2, 1, 1, 0, 0, 5, ' ', '2025-11-04 11:00:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(2, 0, 0, 1, 1, 0, 102.7, 99.8, 10, 2, 1, 1, 0, 0, 1, ' ', '2025-12-16 08:10:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(2, 61, 30, 1, 1, 0, 69.4, 64.2, 30, 2, 1, 1, 0, 0, 2, 'PANEL 2 EDGE', '2025-12-16 08:35:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(2, 8, 10, 1, 1, 0, 61.0, 57.7, 30, 2, 1, 1, 0, 0, 6, 'VENT FWD', '2025-12-16 08:50:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(2, 0, 0, 1, 1, 0, 102.1, 99.0, 10, 2, 1, 1, 0, 0, 5, ' ', '2025-12-16 09:05:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(2, 0, 0, 1, 2, 0, 103.4, 100.6, 10, 2, 1, 1, 0, 0, 1, ' ', '2025-12-16 09:25:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00'), "
           "(2, 44, 18, 1, 2, 0, 66.6, 62.3, 30, 2, 1, 1, 0, 0, 7, 'LOADING PORT', '2025-12-16 09:40:00', 1, -1, -1, "
           "'2025-06-01 00:00:00', '1970-01-01 01:00:00');");
    // The one place where a failure of the statements above is noticed: it commits and returns 0,
    // or removes the file and returns -1.
    return builder_finish(&b, file);
}

int demo_db_ensure_hatch_test_database()
{
    // The last argument only completes the message printed when the database is made.
    return ensure_database(BRISEL_DB_PATH, demo_db_create_hatch_test, "hatch test");
}
