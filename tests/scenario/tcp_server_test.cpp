// The command server through the whole program: started with "-server",
// a real client on loopback; off without it.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// The port the program printed, once it listens (0: not within 5 s).
int listening_port(const std::string& out_path)
{
    const std::string mark = "qordaapp listening on port ";
    for (int i = 0; i < 500; ++i) {
        const std::string out = read_file(out_path);
        size_t at = out.find(mark);
        if (at != std::string::npos && out.find(". socket:", at) != std::string::npos)
            return atoi(out.c_str() + at + mark.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

std::string run_command(const std::string& command)
{
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return text;
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    pclose(p);
    return text;
}

// A person's client greets the instrument; later the battery falls below
// the shutdown level and the instrument powers off with reason 3.
TEST(TcpServerRun, ClientGreetsThenTheBatteryEnds)
{
    ASSERT_EQ(host_tool_missing("nc", "netcat-openbsd"), "");
    InstrumentRun run;
    run.root = test_root("tcp_server_run");
    run.real_time = true;
    run.args = {"-server"};
    run.scenario = "tcp_port 0\nbattery_current 0\n4.0 set battery_voltage 4.59\n";
    run.until_s = 15;
    std::string reply;
    run.while_running = [&](const std::string& out_path) {
        int port = listening_port(out_path);
        ASSERT_NE(port, 0) << read_file(out_path);
        reply = run_command("printf 'HELLO' | nc -N 127.0.0.1 " + std::to_string(port));
    };
    run_instrument(run);
    EXPECT_EQ(reply, "hello");
    EXPECT_TRUE(has(run.out, "server is enable\n")) << run.out;
    EXPECT_TRUE(has(run.out, "get command 3 (HELLO)\n")) << run.out;
    // The client that closed is reported by the name it came with:
    // "client#" and its descriptor, two digits at least.
    const std::string connected = "connected client client#";
    const size_t at = run.out.find(connected);
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string name = run.out.substr(at + 17, run.out.find('\n', at) - at - 17);
    EXPECT_GE(name.size(), 9u) << name;
    EXPECT_TRUE(has(run.out, "disconnecting client " + name + "\n")) << run.out;
    EXPECT_TRUE(has(run.out, "Battery voltage too low 4.590000, shuting down system.\n")) << run.out;
    EXPECT_TRUE(has(run.out, "end_qordasocket\n"));
    EXPECT_TRUE(has(run.out, "qordaapp: poweroff 3 command (rc=0) before exiting.\n")) << run.out;
}

TEST(TcpServerRun, OffWithoutTheFlagOrTheMarker)
{
    InstrumentRun run;
    run.root = test_root("tcp_server_off");
    run.scenario = "tcp_port 34997\n";
    run.until_s = 2;
    run_instrument(run);
    EXPECT_TRUE(has(run.out, "server is disable\n")) << run.out;
    EXPECT_FALSE(has(run.out, "listening on port")) << run.out;
    EXPECT_TRUE(has(run.out, "end_qordasocket\n"));
}

}  // namespace
