// The README's own commands and examples, run as a reader would run them.
#include "support/instrument_run.h"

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
