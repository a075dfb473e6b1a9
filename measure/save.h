// save.h: SaveMeasurement, the save of the measurement screen into the
// measurement record on hand.
#pragma once

#include <cstdint>

[[nodiscard]] int SaveMeasurement(int32_t calling_menu, int32_t keep);
[[nodiscard]] int SensorUS_SaveMeasurementFromKey();
[[nodiscard]] int SensorUS_SaveMeasurementForMenu(int32_t calling_menu, int32_t keep);
