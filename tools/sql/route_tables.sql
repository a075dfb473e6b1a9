-- route_tables.sql: the tables of the route database that the PC
-- application creates, as the instrument's loaders expect them.
--
-- The PC application is not part of this project; these definitions are
-- derived from the instrument's row loaders: the column order is the order
-- they read, and every declared type is chosen so that SQLite's type
-- affinity stores each value in the storage class the loader accepts
-- (INTEGER, REAL/FLOAT, TEXT, DATETIME for timestamp texts).  The column
-- order must match the loaders.  Database version 17 (tbl_pc_information).
--
-- A column list that several tables share is kept once, in a file of its
-- own beside this one (ultrasound_basic_columns.sql,
-- ultrasound_timed_columns.sql); a definition names it by the file's name
-- in capitals between at signs, and the build puts the columns in its
-- place.

CREATE TABLE tbl_pc_information (
  id INTEGER PRIMARY KEY,
  major INTEGER,
  minor INTEGER,
  sqlite INTEGER,
  spare INTEGER,
  spare2 INTEGER,
  timestamp TEXT
);

CREATE TABLE tbl_device_information (
  dev_firmware INTEGER,
  dev_fpga INTEGER,
  dev_kernel INTEGER,
  dev_eqNr INTEGER,
  dev_pcbNr INTEGER,
  pcbId INTEGER,
  spare INTEGER,
  dev_calibDate DATETIME,
  dev_creationDate DATETIME
);

CREATE TABLE tbl_mast_nodes (
  node_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_name VARCHAR(50),
  node_parentid INTEGER,
  node_key INTEGER,
  node_order INTEGER
);

CREATE TABLE tbl_mast_categorydetail (
  mn_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  cat_intervel INTEGER,
  intervel_type INTEGER,
  soft_id TEXT,
  emissivity FLOAT,
  filter INTEGER,
  mixer INTEGER,
  recordtime INTEGER,
  samplerate INTEGER,
  sensivity REAL,
  volume INTEGER,
  grease_id INTEGER,
  greasegun_id INTEGER,
  bearing_id INTEGER,
  max_grease_qty INTEGER,
  max_grease_shot INTEGER,
  bearing_rotating_speed INTEGER,
  replenishment INTEGER,
  nb_shot_step1 INTEGER,
  nb_shot_step2 INTEGER,
  nb_shot_other_step INTEGER,
  churning_time INTEGER
);

CREATE TABLE tbl_mast_grease (
  grease_id INTEGER PRIMARY KEY,
  grease_type TEXT
);

CREATE TABLE tbl_mast_greasegun (
  greasegun_id INTEGER PRIMARY KEY,
  greasegun_name TEXT,
  amount_of_grease_half_stroke REAL
);

CREATE TABLE tbl_tran_measur_ultrabasic (
@ULTRASOUND_BASIC_COLUMNS@,
  mes_grease_id INTEGER,
  mes_greasegun_id INTEGER,
  mes_nb_grease_shot INTEGER,
  mes_lube_alarm_status INTEGER
);

CREATE TABLE tbl_mast_lists (
  lst_id INTEGER PRIMARY KEY,
  lst_name TEXT,
  df_id INTEGER,
  lst_order INTEGER,
  lst_spare1 INTEGER,
  lst_spare2 INTEGER
);

CREATE TABLE tbl_mast_listnodes (
  ln_id INTEGER PRIMARY KEY,
  lst_id INTEGER,
  node_id INTEGER,
  ln_order INTEGER
);

CREATE TABLE tbl_tran_measur_ultraextended (
@ULTRASOUND_TIMED_COLUMNS@,
  mes_realpeak FLOAT,
  mes_recordtime INTEGER
);

CREATE TABLE tbl_trans_wavefiles (
  wave_id INTEGER PRIMARY KEY AUTOINCREMENT,
  mes_id INTEGER,
  node_id INTEGER,
  wave_name TEXT,
  sample_rate INTEGER,
  noof_samples INTEGER,
  bits_persample INTEGER
);

CREATE TABLE tbl_mast_operators (
  op_id INTEGER PRIMARY KEY,
  op_name TEXT
);

CREATE TABLE tbl_mast_logbook (
  session DATETIME,
  op_id INTEGER
);

CREATE TABLE tbl_mast_unit (
  unit_type INTEGER PRIMARY KEY,
  unit_text TEXT,
  unit_factor_a FLOAT,
  unit_factor_b FLOAT,
  unit_value INTEGER
);

CREATE TABLE tbl_tran_measur_tempbasic (
  mes_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  mes_flag INTEGER,
  mes_softid TEXT,
  mes_rms FLOAT,
  mes_datetime DATETIME,
  mes_senserial INTEGER,
  mes_instserial INTEGER,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME,
  mes_emissivity FLOAT
);

CREATE TABLE tbl_tran_measur_rpmbasic (
  mes_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  mes_flag INTEGER,
  mes_softid TEXT,
  mes_rms FLOAT,
  mes_datetime DATETIME,
  mes_senserial INTEGER,
  mes_instserial INTEGER,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME
);

CREATE TABLE tbl_tran_measur_massflowbasic (
  mes_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  mes_flag INTEGER,
  mes_softid TEXT,
  mes_rms FLOAT,
  mes_datetime DATETIME,
  mes_senserial INTEGER,
  mes_instserial INTEGER,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME
);

CREATE TABLE tbl_tran_measur_humiditybasic (
  mes_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  mes_flag INTEGER,
  mes_softid TEXT,
  mes_dry FLOAT,
  mes_relativehumidity FLOAT,
  mes_datetime DATETIME,
  mes_senserial FLOAT,
  mes_instserial FLOAT,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME
);

CREATE TABLE tbl_tran_measur_accelerobasic (
  mes_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  mes_flag INTEGER,
  mes_softid TEXT,
  mes_rms FLOAT,
  mes_realpeak FLOAT,
  mes_sensivity FLOAT,
  mes_filter INTEGER,
  mes_resonant INTEGER,
  mes_mixer INTEGER,
  mes_datetime DATETIME,
  mes_senserial FLOAT,
  mes_instserial FLOAT,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME,
  mes_speed FLOAT,
  mes_recordtime INTEGER,
  mes_samplerate INTEGER
);

CREATE TABLE tbl_tran_measur_acceleroextended (
  mes_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  mes_flag INTEGER,
  mes_softid TEXT,
  mes_rms FLOAT,
  mes_realpeak FLOAT,
  mes_sensivity FLOAT,
  mes_filter INTEGER,
  mes_resonant INTEGER,
  mes_mixer INTEGER,
  mes_datetime DATETIME,
  mes_senserial INTEGER,
  mes_instserial INTEGER,
  mes_senlcdate DATETIME,
  mes_inslcdate DATETIME,
  mes_avgrpm INTEGER,
  mes_recordtime INTEGER,
  mes_speed FLOAT
);

CREATE TABLE tbl_tran_measur_acousticextended (
@ULTRASOUND_TIMED_COLUMNS@
);

CREATE TABLE tbl_mast_events (
  event_id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id INTEGER,
  event_desc TEXT,
  event_date DATETIME,
  status INTEGER,
  nar_id INTEGER
);

CREATE TABLE tbl_mast_event_narratives (
  nar_id INTEGER PRIMARY KEY,
  text TEXT,
  nar_order INTEGER
);

-- Alarm definitions.  The loaders read the level, header, absolute and
-- safe tables with "select *": their column counts (5, 7, 5, 6) must match.
CREATE TABLE tbl_mast_alarmlevels (
  al_id INTEGER PRIMARY KEY,
  al_name TEXT,
  al_color INTEGER,
  al_order INTEGER,
  al_spare INTEGER
);

CREATE TABLE tbl_mast_alarmheader (
  ah_id INTEGER PRIMARY KEY,
  ah_name TEXT,
  triggerOn INTEGER,
  soft_id TEXT,
  ah_description TEXT,
  ah_spare1 INTEGER,
  ah_spare2 INTEGER
);

CREATE TABLE tbl_mast_alarminnode (
  ID INTEGER PRIMARY KEY,
  ah_id INTEGER,
  node_id INTEGER
);

CREATE TABLE tbl_mast_absolutealarm (
  det_id INTEGER PRIMARY KEY,
  ah_id INTEGER,
  al_id INTEGER,
  threshold FLOAT,
  valid_on INTEGER
);

CREATE TABLE tbl_mast_safealarm (
  ID INTEGER PRIMARY KEY,
  ah_id INTEGER,
  lowerLimit FLOAT,
  upperLimit FLOAT,
  has_lowerLimit INTEGER,
  has_upperLimit INTEGER
);

CREATE TABLE tbl_mast_relativealarm (
  det_id INTEGER PRIMARY KEY,
  ah_id INTEGER,
  is_refvalue INTEGER,
  refval_id INTEGER
);

CREATE TABLE tbl_mast_relativelevels (
  det_id INTEGER PRIMARY KEY,
  rl_type INTEGER,
  warning_value FLOAT,
  danger_value FLOAT
);

CREATE TABLE tbl_mast_relative_values (
  rv_id INTEGER PRIMARY KEY,
  node_id INTEGER,
  ah_id INTEGER,
  latest_value FLOAT
);
