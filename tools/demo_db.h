// demo_db.h: the demo route database.
//
// The PC application that prepares route databases is not part of this
// project; to run the instrument on a host, this generator builds one
// from the table definitions of tools/sql/route_tables.sql: a plant tree
// several levels deep, measurement points of every sensor kind with their
// settings rows, greasing catalogues, survey lists, the PC information
// (database version 17), the device information table, measurements of
// every kind (two of them taken when the file is made, so that a
// conditional survey finds some lines due and some not), recordings,
// operators and a logbook, narratives, an event, the grease unit and the
// alarms of a few points: every point of the internal sensor (0x020A)
// watches its RMS with the absolute thresholds Alert above 40.0, Warning
// above 50.0 and Danger above 60.0 dBuV; the infrared temperature point
// has a safe zone open below (upper limit 80.0 degrees C) and the
// Sonvek52 point a relative RMS alarm.  The tank test database holds a tank with its test positions, the
// probes' points under each position's reference and interval test nodes, a reference
// measurement and a saved interval test; the hatch test database two
// surveys of a ship's hatch covers.
#pragma once

// Writes the demo database to the host file `file` (which must not exist).
// 0, or -1 after a message naming the statement that failed.
[[nodiscard]] int demo_db_create(const char* file);
// The demo database made larger, for trying the route work at scale: a
// tree node "Load test" under the root with a machine of up to 1,999
// positions and ultrasound points (0x020A) under them until the tree holds
// `nodes` nodes, and `measurements` more basic ultrasound rows, a tenth of
// them and three more on the machine's first point, the others spread over
// the other points, all dated before 2025-12-01.  0, or -1 as
// demo_db_create.
[[nodiscard]] int demo_db_create_sized(const char* file, int nodes, int measurements);
// The size of the load test: as demo_db_create_sized, with the first
// point's share of the rows given (point_measurements, at most all of
// them; -1 a tenth and three) and, with round_order, its rows spread
// evenly through the others' in the order they are inserted (and dated),
// as a round that passes the point now and then stores them, rather than
// all of them first.
struct DemoLoadTest {
    int nodes = 0;
    int measurements = 0;
    int point_measurements = -1;
    bool round_order = false;
};
[[nodiscard]] int demo_db_create_load(const char* file, const DemoLoadTest& load);
// Creates the route database under the board's root when it is missing:
// 0 present or created; -1 not created.
[[nodiscard]] int demo_db_ensure_route_database();
// The demo tank test database, written to `file` (which must not exist).
[[nodiscard]] int demo_db_create_tank_test(const char* file);
// Creates the tank test database under the board's root when missing.
[[nodiscard]] int demo_db_ensure_tank_test_database();
// The demo hatch test database (its survey table as an older PC
// application made it): three operators, an ended survey and an open one
// whose last position has its open hatch value (volume 40) but no open
// hatch out, with positions, leaks of several types and emitter rows.
[[nodiscard]] int demo_db_create_hatch_test(const char* file);
// Creates the hatch test database under the board's root when missing.
[[nodiscard]] int demo_db_ensure_hatch_test_database();
