// demo_db.h: the demo route database.
//
// The PC application that prepares route databases is not part of this
// project; to run the instrument on a host, this generator builds one
// from the table definitions of tools/sql/route_tables.sql: a plant tree
// several levels deep, measurement points of every sensor kind with their
// settings rows, greasing catalogues, a survey list, the PC information
// (database version 17), the device information table and a few
// measurements.
#pragma once

// Writes the demo database to the host file `file` (which must not exist).
// 0, or -1 after a message naming the statement that failed.
int demo_db_create(const char* file);
// Creates the route database under the board's root when it is missing:
// 0 present or created; -1 not created.
int demo_db_ensure_route_database();
