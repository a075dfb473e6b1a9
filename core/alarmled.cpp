// alarmled.cpp: the alarm result on the key LED.
#include "core/alarmled.h"

#include "core/kbled.h"

void SetAlarmLed(int32_t level)
{
    kbled_hook();
    switch (level) {
    case 2: break;
    case 3: kbled_set_orange(); break;
    case 4: kbled_set_blue(40); break;
    case 5: kbled_set_red(40); break;
    default: kbled_off(); break;
    }
}
