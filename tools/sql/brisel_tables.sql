-- brisel_tables.sql: the hatch test database "/home/brisel.db" as an
-- older PC application created it: its survey table still lacks the
-- columns datetimeEnd and uid, which the instrument adds when it starts
-- the hatch test mode.  Derived from the instrument's loaders like
-- route_tables.sql; the column order must match them.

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
  dev_creationDate DATETIME,
  dev_calibTillDate DATETIME
);

CREATE TABLE tbl_survey (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  immo TEXT,
  operatorId INTEGER,
  functionalTestBegin INTEGER,
  functionalTestEnd INTEGER,
  spare1 INTEGER,
  spare2 INTEGER,
  datetime DATETIME,
  active INTEGER,
  vesselName TEXT,
  portname TEXT,
  sensor1Octavon INTEGER,
  sensor2Octavon INTEGER,
  sensor3Octavon INTEGER,
  sensor4Octavon INTEGER,
  sensor5Octavon INTEGER,
  sensor6Octavon INTEGER,
  sensor7Octavon INTEGER,
  sensor8Octavon INTEGER
);

-- Texts that may hold only digits (IMO numbers, names, certificate
-- numbers, comments) are declared TEXT so that they stay texts.
CREATE TABLE tbl_panelinfo (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  surveyId INTEGER,
  nrOfHatch INTEGER,
  nrOfSubHatch INTEGER,
  nrOfHold INTEGER,
  nrOfPanels INTEGER,
  spare1 INTEGER,
  spare2 INTEGER,
  datetime DATETIME,
  active INTEGER
);

CREATE TABLE tbl_operator (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT,
  certificateNr TEXT,
  expireDate DATETIME,
  spare1 INTEGER,
  spare2 INTEGER,
  datetime DATETIME,
  active INTEGER
);

CREATE TABLE tbl_measurement (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  surveyId INTEGER,
  x_coordinate INTEGER,
  y_coordinate INTEGER,
  hold INTEGER,
  hatch INTEGER,
  subhatch INTEGER,
  maxrms REAL,
  rms REAL,
  amplification INTEGER,
  filter INTEGER,
  mixer INTEGER,
  sensorNr INTEGER,
  spare1 INTEGER,
  spare2 INTEGER,
  type INTEGER,
  comment TEXT,
  datetime DATETIME,
  active INTEGER,
  x2_coordinate INTEGER,
  y2_coordinate INTEGER,
  equipCalDate DATETIME,
  sensorCalDate DATETIME
);

CREATE TABLE tbl_emmitter_coord (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  surveyId INTEGER,
  x_coordinate INTEGER,
  y_coordinate INTEGER,
  hold INTEGER,
  hatch INTEGER,
  subhatch INTEGER
);
