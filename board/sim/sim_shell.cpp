// sim_shell.cpp: the command runner of the simulated board.
//
// The program runs a few shell commands.  Here file commands ("rm", "mv",
// "cp" and a redirection that empties a file) are carried out inside the
// root folder on the instrument's absolute paths; the network, route and
// power-off commands are only recorded and answer with the status the
// scenario set (0 by default).  Nothing ever reaches the host's shell.
// Statuses are those of system(): the exit code times 256.
#include "board/board.h"
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <cstdio>
#include <glob.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::vector<std::string> commands;
std::vector<std::pair<std::string, int>> statuses;  // prefix, status

constexpr int EXIT(int code) { return code << 8; }

std::vector<std::string> split(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// An instrument path is absolute and never climbs out of the root.
bool instrument_path(const std::string& p)
{
    return !p.empty() && p[0] == '/' && p.find("/../") == std::string::npos &&
        (p.size() < 3 || p.compare(p.size() - 3, 3, "/..") != 0);
}

int run_rm(const std::vector<std::string>& w)
{
    bool force = false;
    int status = 0;
    for (size_t i = 1; i < w.size(); ++i) {
        if (w[i] == "-f") {
            force = true;
            continue;
        }
        if (!instrument_path(w[i]))
            return EXIT(1);
        glob_t g{};
        std::string pattern = board_path(w[i].c_str());
        if (glob(pattern.c_str(), GLOB_NOCHECK, nullptr, &g) == 0) {
            for (size_t k = 0; k < g.gl_pathc; ++k)
                if (unlink(g.gl_pathv[k]) != 0 && !force)
                    status = EXIT(1);
        }
        globfree(&g);
    }
    return status;
}

int run_mv(const std::vector<std::string>& w)
{
    if (w.size() != 3 || !instrument_path(w[1]) || !instrument_path(w[2]))
        return EXIT(1);
    return rename(board_path(w[1].c_str()).c_str(), board_path(w[2].c_str()).c_str()) == 0 ? 0 : EXIT(1);
}

int run_cp(const std::vector<std::string>& w)
{
    if (w.size() != 3 || !instrument_path(w[1]) || !instrument_path(w[2]))
        return EXIT(1);
    FILE* in = fopen(board_path(w[1].c_str()).c_str(), "rb");
    if (!in)
        return EXIT(1);
    FILE* out = fopen(board_path(w[2].c_str()).c_str(), "wb");
    if (!out) {
        fclose(in);
        return EXIT(1);
    }
    char buf[8192];
    size_t n;
    int status = 0;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0)
        if (fwrite(buf, 1, n, out) != n)
            status = EXIT(1);
    fclose(in);
    if (fclose(out) != 0)
        status = EXIT(1);
    return status;
}

// "> file", ": > file", "echo -n > file", "cat /dev/null > file": empty the file.
int run_truncate(const std::string& left, const std::string& target)
{
    auto l = split(left);
    bool empties = l.empty() || (l.size() == 1 && l[0] == ":") || (l.size() == 2 && l[0] == "echo" && l[1] == "-n") ||
        (l.size() == 2 && l[0] == "cat" && l[1] == "/dev/null");
    if (!empties || !instrument_path(target))
        return -1;
    FILE* f = fopen(board_path(target.c_str()).c_str(), "w");
    if (!f)
        return EXIT(1);
    fclose(f);
    return 0;
}

int recorded_status(const std::string& cmd)
{
    int status = 0;
    for (const auto& [prefix, st] : statuses)
        if (cmd.compare(0, prefix.size(), prefix) == 0)
            status = st;
    return status;
}

}  // namespace

void sim_shell_reset()
{
    commands.clear();
    statuses.clear();
}

void sim_command_status(const std::string& prefix, int status) { statuses.emplace_back(prefix, status); }
const std::vector<std::string>& sim_commands() { return commands; }

int board_system(const char* command)
{
    std::string cmd = command ? command : "";
    commands.push_back(cmd);
    auto w = split(cmd);
    int status;
    size_t redirect = cmd.find('>');
    if (redirect != std::string::npos) {
        auto target = split(cmd.substr(redirect + 1));
        status = target.size() == 1 ? run_truncate(cmd.substr(0, redirect), target[0]) : -1;
        if (status == -1) {
            sim_journal("command not run: %s", cmd.c_str());
            return EXIT(127);
        }
    } else if (w.empty()) {
        status = 0;
    } else if (w[0] == "rm") {
        status = run_rm(w);
    } else if (w[0] == "mv") {
        status = run_mv(w);
    } else if (w[0] == "cp") {
        status = run_cp(w);
    } else if (w[0] == "ifconfig" || w[0] == "route" || w[0] == "/sbin/poweroff") {
        status = recorded_status(cmd);
        sim_journal("command recorded: %s -> %d", cmd.c_str(), status);
        return status;
    } else {
        sim_journal("command not run: %s", cmd.c_str());
        return EXIT(127);
    }
    sim_journal("command: %s -> %d", cmd.c_str(), status);
    return status;
}
