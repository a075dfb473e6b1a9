-- ultrasound_basic_columns.sql: the 18 columns of the basic ultrasound
-- measurement, in the order its loader reads them.  The route database's
-- basic ultrasound table and the tank test's reference, summary and
-- readings tables start with them, named by this file's name in capitals
-- between at signs; the build puts them in its place.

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
