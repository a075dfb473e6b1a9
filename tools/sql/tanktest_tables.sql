-- tanktest_tables.sql: the measurement tables of the tank test database
-- ("/home/tanktest.db") that the PC application creates, as the
-- instrument's loaders expect them.  The node table and the PC information
-- are those of the route database.
--
-- The reference and summary tables have the 18 columns of the basic
-- ultrasound table; the readings table adds sum_mes_id, the summary row a
-- saved reading belongs to.  A reading of a test not yet saved has node_id
-- -1000.

CREATE TABLE tbl_tran_measur_qvkrefbasic (
  mes_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  mes_flag INTEGER,
  mes_softid TEXT,
  mes_rms FLOAT,
  mes_peak FLOAT,
  mes_sensivity FLOAT,
  mes_filter INTEGER,
  mes_resonant INTEGER,
  mes_mixer INTEGER,
  mes_datetime DATETIME,
  mes_senserial FLOAT,
  mes_instserial FLOAT,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME,
  mes_realpeak FLOAT,
  mes_recordtime INTEGER,
  mes_samplerate INTEGER
);

CREATE TABLE tbl_tran_measur_qvktestsummary (
  mes_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  mes_flag INTEGER,
  mes_softid TEXT,
  mes_rms FLOAT,
  mes_peak FLOAT,
  mes_sensivity FLOAT,
  mes_filter INTEGER,
  mes_resonant INTEGER,
  mes_mixer INTEGER,
  mes_datetime DATETIME,
  mes_senserial FLOAT,
  mes_instserial FLOAT,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME,
  mes_realpeak FLOAT,
  mes_recordtime INTEGER,
  mes_samplerate INTEGER
);

CREATE TABLE tbl_tran_measur_qvktestbasic (
  mes_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  mes_flag INTEGER,
  mes_softid TEXT,
  mes_rms FLOAT,
  mes_peak FLOAT,
  mes_sensivity FLOAT,
  mes_filter INTEGER,
  mes_resonant INTEGER,
  mes_mixer INTEGER,
  mes_datetime DATETIME,
  mes_senserial FLOAT,
  mes_instserial FLOAT,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME,
  mes_realpeak FLOAT,
  mes_recordtime INTEGER,
  mes_samplerate INTEGER,
  sum_mes_id INTEGER
);
