// tanktest.h: the tank test measurement tables of the tank test database.
//
// An instrument configured for tank tests works on "/home/tanktest.db".  A
// tank test position has a reference node (key 5) that receives reference
// measurements and an interval node (key 6) that receives interval tests.
// An interval test is a series of readings: each is stored at once as a
// pending row (node_id -1000) of tbl_tran_measur_qvktestbasic; saving the
// test writes one summary row aggregated over the pending rows and attaches
// them to it.  At most one test is pending at a time.
//
// Tables (written by the instrument, created by the PC application):
//   tbl_tran_measur_qvkrefbasic     reference measurements: the 18 columns
//                                   of tbl_tran_measur_ultrabasic
//   tbl_tran_measur_qvktestsummary  one row per saved test, the same 18
//                                   columns; mes_id AUTOINCREMENT; the reads
//                                   by point take only softids of kind 0x06
//   tbl_tran_measur_qvktestbasic    the readings: the 18 columns, then
//                                   sum_mes_id INTEGER, the summary's mes_id
//
// Rows are loaded with the basic ultrasound loader (loadUltraBasicMeasFromRow)
// and refused as it refuses them.  Saving a test is one transaction: the
// summary row and the attachment of the readings happen together or not at
// all, and a test without pending readings writes nothing.  A real value
// that is not a finite number is stored as NULL, which the loader reads as 0.
#pragma once

#include "db/ultrabasic.h"

#include <cstdint>
#include <functional>

constexpr int32_t QVK_PENDING_NODE = -1000;

[[nodiscard]] int scanQvkRefBasicMeasTree(int64_t node_id, const char* path);
[[nodiscard]] int getQvkRefBasicMeasFromTree(int64_t node_id, int n, const char* path, UltraBasicMeasurement* m);
// List of the point: every row the n-th read counts, in one pass and in
// the same order, each to take (false stops).  The rows taken; -1 not
// prepared; -100 no connection.
[[nodiscard]] int getQvkRefBasicMeasListOfNode(int64_t node_id, const char* path,
                                               const std::function<bool(const UltraBasicMeasurement&)>& take);
[[nodiscard]] int scanQvkTestSummaryMeasTree(int64_t node_id, const char* path);
[[nodiscard]] int getQvkTestSummaryMeasFromTree(int64_t node_id, int n, const char* path, UltraBasicMeasurement* m);
// List of the point: every row the n-th read counts, in one pass and in
// the same order, each to take (false stops).  The rows taken; -1 not
// prepared; -100 no connection.
[[nodiscard]] int getQvkTestSummaryMeasListOfNode(int64_t node_id, const char* path,
                                                  const std::function<bool(const UltraBasicMeasurement&)>& take);
// The tests saved on an interval test's point as this instrument saves
// them: summary rows whose softid is of kind 0x05 (the probe's interval
// code raised by 100, 0x0576 and 0x0577), listed as the kind 0x06 list
// lists its rows.
[[nodiscard]] int getQvkIntervalSummaryMeasListOfNode(int64_t node_id, const char* path,
                                                      const std::function<bool(const UltraBasicMeasurement&)>& take);
// A reference measurement: 0; -1 the time has no text form; -2 not stored.
[[nodiscard]] int createQvkBasicMeasurement(UltraBasicMeasurement m, const char* path);
// One reading of a test (node_id -1000 for a pending one): 0; -1; -2.
[[nodiscard]] int createQvkIntervalDetailMeasurements(UltraBasicMeasurement m, const char* path);
// Saves the pending test under m.node_id: 0 saved, or nothing pending
// (nothing written); -2 nothing saved.
[[nodiscard]] int createQvkTestMeasurement(UltraBasicMeasurement m, const char* path);
// The summary insert alone: 0; -2.
[[nodiscard]] int createQvkIntervalSummaryMeasurement(UltraBasicMeasurement m, const char* path);
// The last id given to a summary row (sqlite_sequence); -2 on failure.
[[nodiscard]] int64_t getLastQvkIntervalSummaryId(const char* path);
// Attaches the pending readings to node m.node_id and summary m.mes_id: 0; -2.
[[nodiscard]] int saveQvkIntervalDetailMeasurements(UltraBasicMeasurement m, const char* path);
// Statistics of a node's readings; -2.0 on failure (no readings included
// for the first two).
double MeasQvkInterval_MaxRMSMaximum(int64_t node_id, const char* path);
double MeasQvkInterval_Timespan(int64_t node_id, const char* path);
double MeasQvkInterval_Records(int64_t node_id, const char* path);
// Removes a node's readings and summaries: 0; -2.
[[nodiscard]] int MeasQvkInterval_CleanMeasurements(int64_t node_id, const char* path);
