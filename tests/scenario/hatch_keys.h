// hatch_keys.h: what the hatch test's scripted runs share: keys at a
// steady pace, the keys that type a new survey's header on the demo hatch
// database, a hatch-test instrument's run with its LCD mirror and the
// internal sensor's level, and a search of the output in order.
#pragma once

#include "support/instrument_run.h"

#include <cstdio>
#include <string>
#include <vector>

// Keys from t0, each step seconds after the one before.
inline std::string strokes(double t0, double step, const std::vector<std::string>& keys)
{
    std::string s;
    for (const std::string& k : keys) {
        s += key_stroke(t0, k);
        t0 += step;
    }
    return s;
}

// The logon, the ON-key menu's hatch entry, Down twice to "Start new
// survey" and Enter: the operator list; Enter on "New operator?".  Name
// "A"; the certificate's last digit (Right seven times from the prefix) to
// 1; today's date; the certificate on view; the clock's view; the IMO
// field's keys on its "0000000" (at most two); vessel "A"; port "B"; then
// Enter on each of the eight emitter channels after its reading (the last
// at 21.6 s): the survey is created and the form asks for the hold and
// hatch.
inline std::string hatch_survey_header_with_imo(const std::vector<std::string>& imo_keys)
{
    std::vector<std::string> form = {"UP",    "ENTER", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT",
                                     "RIGHT", "RIGHT", "UP",    "ENTER", "ENTER", "ENTER", "ENTER"};
    form.insert(form.end(), imo_keys.begin(), imo_keys.end());
    form.insert(form.end(), {"ENTER", "UP", "ENTER", "UP", "UP", "ENTER"});
    return strokes(1.0, 1.0, {"ENTER", "ON", "DOWN", "ENTER"}) + strokes(5.0, 0.5, {"DOWN", "DOWN", "ENTER", "ENTER"}) +
        strokes(8.0, 0.4, form) +
        strokes(17.4, 0.6, {"ENTER", "ENTER", "ENTER", "ENTER", "ENTER", "ENTER", "ENTER", "ENTER"});
}
// IMO "1000000".
inline const std::string hatch_survey_header = hatch_survey_header_with_imo({"UP"});

// After the survey's header (hatch_keys.h) at 110 dBuV, hold 1 hatch 1:
// the panel count up to 4, the bow side "Right", Enter; F2
// answers the emitter's picture; the emitter's cross one step left of its
// start, Enter: the open hatch step on the ultrasound screen.
inline const std::string hatch_survey_position =
    strokes(23.0, 0.4, {"RIGHT", "RIGHT", "RIGHT", "UP", "UP", "UP", "RIGHT", "ENTER"}) +
    strokes(26.5, 0.5, {"F2", "LEFT", "ENTER"});

// Measure takes the hatch values of the read-out, Save hands them to the
// survey.  The open hatch value (110 dBuV): its place on the custom grid,
// Enter stores it at once.  The leaks at 70 dBuV: "Spot Leak" (Down three
// times in the type menu), the drawing, Down twice and Right, Enter,
// comment "A"; "Linear Leak", its first end, Down twice to its second end,
// Enter, comment "B".  The open hatch out at 110 dBuV: "Open Hatch END",
// its place, Enter.
inline const std::string hatch_survey_measurements = strokes(29.0, 0.5, {"MEASURE", "SAVE", "ENTER"}) +
    "31.0 set signal 1 dbuv 70 39000\n" + strokes(33.5, 0.5, {"MEASURE"}) +
    strokes(34.0, 0.4, {"SAVE", "DOWN", "DOWN", "DOWN", "ENTER", "DOWN", "DOWN", "RIGHT", "ENTER", "UP", "ENTER"}) +
    strokes(41.0, 0.5, {"MEASURE"}) +
    strokes(41.5, 0.4,
            {"SAVE", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "ENTER", "DOWN", "DOWN", "ENTER", "UP", "UP", "ENTER"}) +
    "46.5 set signal 1 dbuv 110 39000\n" + strokes(49.0, 0.5, {"MEASURE"}) +
    strokes(49.5, 0.4, {"SAVE", "DOWN", "DOWN", "ENTER", "ENTER"});

// The survey menu comes back after the open hatch out: Down three times to
// its end and Enter; the main menu on "browse survey / resume", Enter: the
// overview.  Then ON, Up to "Measure Mode", Enter.
inline const std::string hatch_survey_end =
    strokes(54.0, 0.4, {"DOWN", "DOWN", "DOWN", "ENTER"}) + strokes(56.5, 1.0, {"ENTER", "ON", "UP", "ENTER"});

// A hatch-test instrument on the demo databases, its LCD mirror in the
// root, the internal sensor hearing dbuv at 39 kHz, the keys, until the
// board time until.
inline InstrumentRun hatch_run(const std::string& name, const std::string& keys, double until, double dbuv)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    char level[32];
    snprintf(level, sizeof level, "%.1f", dbuv);
    run.scenario = "device_variant hatch_test\nlcd_mirror_file " + run.root + "/mirror.bin\nsignal 1 dbuv " + level +
        " 39000\n" + keys;
    run.until_s = until;
    run_instrument(run);
    return run;
}

// The text's position in out at or after from (npos for none, also when
// from is npos), so that a chain of searches finds texts in their order.
inline size_t text_after(const std::string& out, const std::string& text, size_t from)
{
    return from == std::string::npos ? std::string::npos : out.find(text, from);
}
