// The command server through the whole program: started with "-server",
// real clients on loopback; off without it.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/tcp_client.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool TIMED = false;
#else
constexpr bool TIMED = true;
#endif

using Clock = std::chrono::steady_clock;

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
        int port = tcp_listening_port(out_path);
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

// Clients that send their command and end their side at once (as
// "printf 'HELLO' | nc -N" does), twenty of them at the same moment: each
// is answered before the server closes it.
TEST(TcpServerRun, ClientsThatEndTheirSideAtOnceAreAllAnswered)
{
    InstrumentRun run;
    run.root = test_root("tcp_server_half_closed");
    run.real_time = true;
    run.args = {"-server"};
    run.scenario = "tcp_port 0\n";
    run.until_s = 60;
    constexpr int CLIENTS = 20;
    std::vector<std::string> replies(CLIENTS);
    run.while_running = [&](const std::string& out_path) {
        const int port = tcp_listening_port(out_path);
        ASSERT_NE(port, 0) << read_file(out_path);
        std::vector<int> sockets;
        for (int i = 0; i < CLIENTS; ++i)
            sockets.push_back(tcp_connect_loopback(port));
        for (int s : sockets) {
            ASSERT_GE(s, 0);
            ASSERT_EQ(send(s, "HELLO", 5, MSG_NOSIGNAL), 5);
            shutdown(s, SHUT_WR);
        }
        for (int i = 0; i < CLIENTS; ++i) {
            replies[i] = tcp_read_until_closed(sockets[i], 10000);
            close(sockets[i]);
        }
        kill(run.pid, SIGINT);
    };
    run_instrument(run);
    for (int i = 0; i < CLIENTS; ++i)
        EXPECT_EQ(replies[i], "hello") << "client " << i;
    EXPECT_EQ(count_of(run.out, "get command 3 (HELLO)\n"), static_cast<size_t>(CLIENTS));
    EXPECT_EQ(count_of(run.out, "disconnecting client "), static_cast<size_t>(CLIENTS));
    EXPECT_EQ(run.status, 0);
}

// 99 clients stream binary zeros as fast as the server takes them (each
// block is an empty command, no answer); a new client's greeting is
// answered within a second all the same.
TEST(TcpServerRun, NewClientIsAnsweredWhileNinetyNineStream)
{
    InstrumentRun run;
    run.root = test_root("tcp_server_streams");
    run.real_time = true;
    run.args = {"-server"};
    run.scenario = "tcp_port 0\n";
    run.until_s = 120;
    std::string hello;
    double hello_s = -1;
    int accepted = 0;
    run.while_running = [&](const std::string& out_path) {
        const int port = tcp_listening_port(out_path);
        ASSERT_NE(port, 0) << read_file(out_path);
        std::vector<int> streams;
        for (int i = 0; i < 99; ++i)
            streams.push_back(tcp_connect_loopback(port, true));
        const std::vector<char> zeros(4096, '\0');
        auto stream = [&] {
            for (int s : streams)
                while (send(s, zeros.data(), zeros.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {}
        };
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline && accepted < 99) {
            stream();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            accepted = static_cast<int>(count_of(read_file(out_path), "connected client "));
        }
        // The streams fill the server's side for a second first.
        for (auto until = Clock::now() + std::chrono::seconds(1); Clock::now() < until;) {
            stream();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto start = Clock::now();
        const int s = tcp_connect_loopback(port);
        ASSERT_GE(s, 0);
        ASSERT_EQ(send(s, "HELLO", 5, MSG_NOSIGNAL), 5);
        while (Clock::now() - start < std::chrono::seconds(10) && hello.empty()) {
            stream();
            hello = tcp_read_reply(s, 1);
        }
        hello_s = std::chrono::duration<double>(Clock::now() - start).count();
        close(s);
        for (int k : streams)
            close(k);
        kill(run.pid, SIGINT);
    };
    run_instrument(run);
    EXPECT_EQ(accepted, 99);
    EXPECT_EQ(hello, "hello");
    printf("greeting answered in %.3f s\n", hello_s);
    if (TIMED) {
        EXPECT_LT(hello_s, 1.0);
    }
    EXPECT_EQ(run.status, 0);
}

// A flood of "load", or of "setcomp", from ten clients with a sensor on
// socket 2: every command is answered, and the keys pressed all the while
// each reach their handler within three passes of the main loop.
TEST(TcpServerRun, KeysKeepTheirPaceUnderAFloodOfLoadOrSetcomp)
{
    struct Case {
        const char* name;
        std::string command, answer;
        size_t at_least;  // answers in the ten seconds
    } cases[] = {
        {"load", "load", "load OK", 100},
        {"setcomp", "setcomp:1.5:17:6:21", "SetComp OK", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("tcp_server_flood_") + c.name);
        run.real_time = true;
        run.args = {"-server"};
        run.scenario = "tcp_port 0\nplug 2 orvask7\n";
        for (int i = 0; i < 40; ++i)
            run.scenario += key_stroke(1.0 + 0.2 * i, "DOWN");
        run.until_s = 60;
        size_t answered = 0, other = 0;
        std::string equipment;
        run.while_running = [&](const std::string& out_path) {
            const int port = tcp_listening_port(out_path);
            ASSERT_NE(port, 0) << read_file(out_path);
            std::vector<int> clients;
            for (int i = 0; i < 10; ++i)
                clients.push_back(tcp_connect_loopback(port, true));
            // Each client sends its next command once the last is answered.
            std::vector<bool> waiting(clients.size(), false);
            for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
                for (size_t i = 0; i < clients.size(); ++i) {
                    char b[256];
                    ssize_t n = recv(clients[i], b, sizeof b, MSG_DONTWAIT);
                    if (n > 0) {
                        ++(std::string(b, static_cast<size_t>(n)) == c.answer ? answered : other);
                        waiting[i] = false;
                    }
                    if (!waiting[i] &&
                        send(clients[i], c.command.data(), c.command.size(), MSG_DONTWAIT | MSG_NOSIGNAL) ==
                            static_cast<ssize_t>(c.command.size()))
                        waiting[i] = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            for (int s : clients)
                close(s);
            const int s = tcp_connect_loopback(port);
            ASSERT_GE(s, 0);
            ASSERT_EQ(send(s, "getequimpentnr", 14, MSG_NOSIGNAL), 14);
            equipment = tcp_read_reply(s, 5000);
            close(s);
            kill(run.pid, SIGINT);
        };
        run_instrument(run);
        const KeyPace pace = key_pace(run);
        printf("%zu %s answered, the slowest key after %u passes\n", answered, c.name, pace.slowest);
        EXPECT_GT(answered, c.at_least);
        EXPECT_EQ(other, 0u);
        // The sensor is identified after the flood as before it.
        EXPECT_TRUE(equipment.size() > 8 && equipment.compare(equipment.size() - 8, 8, ",1234567") == 0) << equipment;
        EXPECT_EQ(pace.keys, 120u);
        EXPECT_LE(pace.slowest, 3u);
        EXPECT_EQ(run.status, 0);
    }
}

// The big level digits of a panel picture, the rest blank.
std::array<uint8_t, 1024> level_digits(const std::array<uint8_t, 1024>& picture)
{
    std::array<uint8_t, 1024> digits{};
    for (int y = 18; y <= 38; ++y)
        for (int x = 64; x <= 112; ++x)
            if (panel_pixel(picture, x, y))
                digits[static_cast<size_t>((y / 8) * 128 + x)] |= static_cast<uint8_t>(1u << (y % 8));
    return digits;
}

// getrms answers the read-out's level as the screen shows it: under range
// the screen reads 0.0, and so does the answer.
TEST(TcpServerRun, GetrmsAnswersTheLevelOnTheScreen)
{
    std::array<uint8_t, 1024> sixty{};
    ASSERT_TRUE(golden_image("ultrasound_screen_60dbuv", &sixty));
    struct Case {
        const char* name;
        const char* signal;
        const char* level;
        const char* screen;  // the golden image of the level digits ("": those of the 60 dBuV screen)
    } cases[] = {
        {"in-range", "signal 1 dbuv 60 39000\n", "60.0", ""},
        {"under-range", "signal 1 dbuv 20 39000\n", "0.0", "ultrasound_level_digits_0_0"},
        {"no-signal", "", "0.0", "ultrasound_level_digits_0_0"},
    };
    for (const Case& c : cases) {
        InstrumentRun run;
        run.root = test_root(std::string("tcp_server_getrms_") + c.name);
        run.real_time = true;
        run.args = {"-server"};
        run.scenario = std::string("tcp_port 0\nlcd_mirror_file ") + run.root + "/mirror.bin\n" + c.signal;
        run.until_s = 60;
        std::string reply;
        run.while_running = [&](const std::string& out_path) {
            const int port = tcp_listening_port(out_path);
            ASSERT_NE(port, 0) << read_file(out_path);
            std::this_thread::sleep_for(std::chrono::seconds(2));  // the read-out runs
            const int s = tcp_connect_loopback(port);
            ASSERT_GE(s, 0);
            ASSERT_EQ(send(s, "getrms", 6, MSG_NOSIGNAL), 6);
            reply = tcp_read_reply(s, 5000);
            close(s);
            kill(run.pid, SIGINT);
        };
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(reply, c.level) << c.name;
        EXPECT_TRUE(has(run.out, std::string("RSM value = ") + c.level + " dbuV \n")) << c.name;
        const std::array<uint8_t, 1024> digits = level_digits(mirror_picture_before_farewell(run.root + "/mirror.bin"));
        if (c.screen[0] == '\0')
            EXPECT_TRUE(digits == level_digits(sixty)) << c.name;
        else
            EXPECT_EQ(golden_compare(c.screen, digits), "") << c.name;
    }
}

}  // namespace
