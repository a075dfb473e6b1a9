// briselstate.cpp: the hatch test's state (see briselstate.h).  The
// database switch that sets Brisel_mode_var and the screens that set the
// step are not part of the program; for now only the tests set them.
#include "hatch/briselstate.h"

#include "gui_vars.h"

int Brisel_mode_var = 0;
int briselsurvey = 0;
int brisel_current_hold = 0;
int brisel_current_hatch = 0;
float brisel_open_hatch_value = 0.0f;
int brisel_emitter_channel = 1;
uint8_t brisel_emitter_done[BRISEL_EMITTER_CHANNELS] = {};
uint8_t brisel_emitter_pass[BRISEL_EMITTER_CHANNELS] = {};

namespace {

int16_t* const emitter_levels[BRISEL_EMITTER_CHANNELS] = {
    &GuiVar_Brisel_EmitterLevel1, &GuiVar_Brisel_EmitterLevel2, &GuiVar_Brisel_EmitterLevel3,
    &GuiVar_Brisel_EmitterLevel4, &GuiVar_Brisel_EmitterLevel5, &GuiVar_Brisel_EmitterLevel6,
    &GuiVar_Brisel_EmitterLevel7, &GuiVar_Brisel_EmitterLevel8,
};

}  // namespace

int16_t* Brisel_EmitterLevel(int channel)
{
    if (channel < 1 || channel > BRISEL_EMITTER_CHANNELS)
        return nullptr;
    return emitter_levels[channel - 1];
}
