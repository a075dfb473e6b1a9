-- tanktest_tables.sql: the measurement tables of the tank test database
-- ("/home/tanktest.db") that the PC application creates, as the
-- instrument's loaders expect them.  The node table and the PC information
-- are those of the route database.
--
-- The reference and summary tables have the 18 columns of the basic
-- ultrasound table; the readings table adds sum_mes_id, the summary row a
-- saved reading belongs to.  A reading of a test not yet saved has node_id
-- -1000.
--
-- Those 18 columns are kept once, in ultrasound_basic_columns.sql; the
-- build puts them where a definition names that file.

CREATE TABLE tbl_tran_measur_qvkrefbasic (
@ULTRASOUND_BASIC_COLUMNS@
);

CREATE TABLE tbl_tran_measur_qvktestsummary (
@ULTRASOUND_BASIC_COLUMNS@
);

CREATE TABLE tbl_tran_measur_qvktestbasic (
@ULTRASOUND_BASIC_COLUMNS@,
  sum_mes_id INTEGER
);
