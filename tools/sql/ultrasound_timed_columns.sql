-- ultrasound_timed_columns.sql: the 16 columns of the timed ultrasound
-- measurement, in the order its loader reads them: the whole acoustic
-- table, and the first columns of the timed ultrasound table, named by
-- this file's name in capitals between at signs; the build puts them in
-- its place.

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
  mes_senserial INTEGER,
  mes_instserial INTEGER,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME,
  mes_avgrpm INTEGER
