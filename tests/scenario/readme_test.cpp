// The README's own commands and examples, run as a reader would run them.
#include "support/instrument_run.h"
#include "support/text.h"
#include "tools/demo_db.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

std::string readme() { return read_file(std::string(QORDA_SOURCE_DIR) + "/README.md"); }

// The first indented command line of the README that contains `part`.
std::string command_with(const std::string& part)
{
    std::istringstream in(readme());
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("    ", 0) == 0 && line.find(part) != std::string::npos)
            return line.substr(4);
    return "";
}

// What printf makes of a quoted format without arguments ("\n" escapes).
std::string printf_text(const std::string& command)
{
    size_t a = command.find('\''), b = command.find('\'', a + 1);
    std::string text, quoted = a == std::string::npos || b == std::string::npos ? "" : command.substr(a + 1, b - a - 1);
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size() && quoted[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += quoted[i];
        }
    }
    return text;
}

// The command that starts the instrument builds the program alone, not
// every test with it.
TEST(Readme, TheRunCommandBuildsTheProgramAlone)
{
    std::string run = command_with("./build/qordaapp --root qorda-root");
    ASSERT_NE(run, "");
    EXPECT_NE(run.find("cmake --build build"), std::string::npos) << run;
    EXPECT_NE(run.find("--target qordaapp"), std::string::npos) << run;
}

// The switch-off example: its keys file, as the README writes it, on a
// fresh root with the demo database, switches the instrument off.
TEST(Readme, TheSwitchOffExampleSwitchesOff)
{
    std::string keys = printf_text(command_with("printf '1.0 ON"));
    ASSERT_NE(keys, "");
    InstrumentRun run;
    run.root = test_root("readme-switch-off");
    run.demo = true;
    write_file(run.root + "/keys.txt", keys);
    run.args = {"--keys", run.root + "/keys.txt"};
    run.until_s = 10;
    run_instrument(run);
    EXPECT_NE(run.out.find("qordaapp: close pgm 1 command (rc=0) before exiting.\n"), std::string::npos) << run.out;
    EXPECT_TRUE(journal_has(run, "command recorded: /sbin/poweroff -> 0"));
}

// A large demo database written under the route database's name into a
// new root's home folder, as the README says, is the one the instrument
// works on: it is not replaced by the small demo, and its "Load test"
// branch is in the tree the logon and a save open.
TEST(Readme, ALargeDemoDatabaseUnderTheRouteDatabasesNameIsTheOneUsed)
{
    const std::string command = command_with("./build/qorda-demo-db --nodes 10000 --measurements 100000 big-root/");
    const std::string name = "big-root/home/dodezazo_qorda_mk2.db";
    ASSERT_NE(command.find(name), std::string::npos) << command;
    ASSERT_NE(command.find("./build/qordaapp --root big-root"), std::string::npos) << command;
    InstrumentRun run;
    run.root = test_root("readme-big-root");
    run.prepare_only = true;
    run_instrument(run);
    // Smaller than the README's, the same shape.
    ASSERT_EQ(demo_db_create_sized((run.root + "/home/dodezazo_qorda_mk2.db").c_str(), 2000, 5000), 0);
    const std::string nodes = run_db_text(run, "select count(*) from tbl_mast_nodes");
    run.prepare_only = false;
    run.demo = true;
    run.scenario = key_stroke(3.0, "ENTER") + key_stroke(6.0, "MEASURE") + key_stroke(7.0, "SAVE");
    run.until_s = 10;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_mast_nodes"), nodes);
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_mast_nodes where node_name = 'Load test'"), "1");
    EXPECT_FALSE(has(run.out, "demo route database created")) << run.out;
    // The plant's first level: the small demo's two branches and "Load test".
    EXPECT_TRUE(has(run.out, "NodeTree_CreateListBoxFromNodeTree: nr_nodes : 3")) << run.out;
}

// The README's loud scenario line holds the level above the demo points'
// 40 dBuV, so the store on the main road comes with the alarm question
// every time, whatever the demo signal would have drifted to.
TEST(Readme, TheLoudScenarioGivesTheAlarmQuestionEveryTime)
{
    const std::string scenario = printf_text(command_with("printf 'signal 1 dbuv"));
    ASSERT_NE(scenario, "");
    for (double measure_at : {5.0, 6.0, 7.5}) {
        SCOPED_TRACE(measure_at);
        InstrumentRun run;
        run.root = test_root("readme-loud");
        run.demo = true;
        run.scenario = scenario + key_stroke(3.0, "ENTER") + key_stroke(measure_at, "MEASURE") +
            key_stroke(measure_at + 1, "SAVE") + key_stroke(measure_at + 3, "RIGHT") +
            key_stroke(measure_at + 4, "DOWN") + key_stroke(measure_at + 5, "RIGHT") +
            key_stroke(measure_at + 6, "DOWN") + key_stroke(measure_at + 7, "ENTER");
        run.until_s = measure_at + 12;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has(run.out, "insert measurement connected to NodeID 101")) << run.out;
        // The question lit the key LED in the Alert's colour while it waited.
        EXPECT_TRUE(journal_has(run, "led blue")) << run.out;
    }
}

}  // namespace

// The README's test command installs what the tests need first, and CI runs
// that very command.
TEST(Readme, TheTestCommandInstallsWhatItNeedsAndIsTheOneCiRuns)
{
    std::string command = command_with("ctest --test-dir build ");
    ASSERT_EQ(command.rfind("tools/install-deps && ", 0), 0u) << command;
    for (size_t at; (at = command.find("\"$(nproc)\"")) != std::string::npos;)
        command.replace(at, 10, "\"$jobs\"");
    const std::string ci = read_file(std::string(QORDA_SOURCE_DIR) + "/.ci/run");
    EXPECT_NE(ci.find("\n" + command + " || exit 1\n"), std::string::npos) << command;
}
