// sensorus_keys.h: the key handlers of the ultrasound screen and the
// channel key of its function-key bar.
#pragma once

#include <cstdint>

extern int32_t sensorus_measure_ready;
extern int32_t sensorus_result_too_low;
extern double sensorus_hatch_level;

void SensorUS_HandleBtnEnter();
void SensorUS_HandleBtnMemSave();
void DynamicUS_HandleBtnMeasureDown();
void SensorUS_HandleBtnMeasureDown();
void SensorUS_HandleBtnMeasureUp();
void SensorUS_HandleBtnLeft();
void SensorUS_HandleBtnRight();
void SensorUS_RestartReadOut();
void SensorUS_HandleBtnUp();
void SensorUS_HandleBtnDown();
// The channel key: the next measuring channel (the detection stopped
// first); SwitchSensor_FromChannel is its channel part alone, with the
// detection left as it is.
void SwitchSensor();
void SwitchSensor_FromChannel();
// The older F1 handler, which no key reaches: by the F1 glyph on show the
// next sensor (SwitchSensor) or the way back to the survey, or to the
// hatch-test survey while a hatch-test step is under way.
void SensorUS_HandleBtnFunction1();
