// The command server's loads and setcomps through the whole program, real
// clients on loopback: each is answered, however many come at once, and
// neither a new client nor the keys wait behind them.
#include "support/instrument_run.h"
#include "support/tcp_client.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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

struct Command {
    const char* text;
    const char* answer;
};
constexpr Command LOAD = {"load", "load OK"};
constexpr Command SETCOMP = {"setcomp:1.5:17:6:21", "SetComp OK"};
constexpr Command HELLO = {"hello", "hello"};

// The scenario of a run with a sensor on socket 2 and keys pressed all the
// while.
std::string sensor_and_keys()
{
    std::string scenario = "tcp_port 0\nplug 2 orvask7\n";
    for (int i = 0; i < 40; ++i)
        scenario += key_stroke(1.0 + 0.2 * i, "DOWN");
    return scenario;
}

// Waits until the program has printed what at least count times.
void wait_for_count(const std::string& out_path, const std::string& what, size_t count)
{
    for (auto until = Clock::now() + std::chrono::seconds(10);
         Clock::now() < until && count_of(read_file(out_path), what) < count;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The keys of the scenario have all been pressed (at 9.1 s of a run that
// began at start).
void after_the_keys(Clock::time_point start)
{
    std::this_thread::sleep_for(start + std::chrono::seconds(11) - Clock::now());
}

// A full table of clients that each send one command and end their side
// at once (as "printf 'load' | nc -N" does), and a new client that comes
// then: every one of them is answered before the server closes it, the
// loads and setcomps too, the new client is taken in, and the keys keep
// their pace meanwhile.
TEST(TcpServerQueue, ClientsThatEndTheirSideAtAFullTableAreAllAnswered)
{
    struct Case {
        const char* name;
        std::vector<Command> commands;  // in turn over the hundred clients
    } cases[] = {
        {"loads", {LOAD}},
        {"setcomps", {SETCOMP}},
        {"mixed", {LOAD, HELLO, SETCOMP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("tcp_queue_half_closed_") + c.name);
        run.real_time = true;
        run.args = {"-server"};
        run.scenario = sensor_and_keys();
        run.until_s = 60;
        constexpr int CLIENTS = 100;
        std::vector<std::string> replies(CLIENTS), wanted(CLIENTS);
        std::string hello;
        run.while_running = [&](const std::string& out_path) {
            const auto start = Clock::now();
            const int port = tcp_listening_port(out_path);
            ASSERT_NE(port, 0) << read_file(out_path);
            std::vector<int> ending;
            for (int i = 0; i < CLIENTS; ++i)
                ending.push_back(tcp_connect_loopback(port));
            wait_for_count(out_path, "connected client ", CLIENTS);
            for (int i = 0; i < CLIENTS; ++i) {
                const Command& k = c.commands[static_cast<size_t>(i) % c.commands.size()];
                wanted[i] = k.answer;
                const std::string text = k.text;
                ASSERT_EQ(send(ending[i], text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
                shutdown(ending[i], SHUT_WR);
            }
            const int fresh = tcp_connect_loopback(port);
            ASSERT_GE(fresh, 0);
            ASSERT_EQ(send(fresh, "HELLO", 5, MSG_NOSIGNAL), 5);
            hello = tcp_read_reply(fresh, 10000);
            close(fresh);
            for (int i = 0; i < CLIENTS; ++i) {
                replies[i] = tcp_read_until_closed(ending[i], 20000);
                close(ending[i]);
            }
            after_the_keys(start);
            kill(run.pid, SIGINT);
        };
        run_instrument(run);
        for (int i = 0; i < CLIENTS; ++i)
            EXPECT_EQ(replies[i], wanted[i]) << "client " << i;
        EXPECT_EQ(hello, "hello");
        EXPECT_FALSE(has(run.out, "too many clients")) << c.name;
        EXPECT_EQ(count_of(run.out, "disconnecting client "), static_cast<size_t>(CLIENTS + 1));
        const KeyPace pace = key_pace(run);
        EXPECT_EQ(pace.keys, 120u);
        EXPECT_LE(pace.slowest, 3u);
        EXPECT_EQ(run.status, 0);
    }
}

// 99 clients each send one load or setcomp at the same moment and wait for
// its answer; a new client's greeting is answered within a second all the
// same, and every one of the 99 gets its answer.
TEST(TcpServerQueue, NewClientIsAnsweredWithinASecondOfABurstOfHardwareCommands)
{
    struct Case {
        const char* name;
        std::vector<Command> commands;
    } cases[] = {
        {"loads", {LOAD}},
        {"setcomps", {SETCOMP}},
        {"mixed", {LOAD, SETCOMP, HELLO}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("tcp_queue_burst_") + c.name);
        run.real_time = true;
        run.args = {"-server"};
        run.scenario = sensor_and_keys();
        run.until_s = 90;
        constexpr int CLIENTS = 99;
        std::string hello;
        double hello_s = -1;
        std::vector<std::string> replies(CLIENTS), wanted(CLIENTS);
        run.while_running = [&](const std::string& out_path) {
            const auto start = Clock::now();
            const int port = tcp_listening_port(out_path);
            ASSERT_NE(port, 0) << read_file(out_path);
            std::vector<int> burst;
            for (int i = 0; i < CLIENTS; ++i)
                burst.push_back(tcp_connect_loopback(port));
            wait_for_count(out_path, "connected client ", CLIENTS);
            for (int i = 0; i < CLIENTS; ++i) {
                const Command& k = c.commands[static_cast<size_t>(i) % c.commands.size()];
                wanted[i] = k.answer;
                const std::string text = k.text;
                ASSERT_EQ(send(burst[i], text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
            }
            const auto asked = Clock::now();
            const int s = tcp_connect_loopback(port);
            ASSERT_GE(s, 0);
            ASSERT_EQ(send(s, "HELLO", 5, MSG_NOSIGNAL), 5);
            hello = tcp_read_reply(s, 10000);
            hello_s = std::chrono::duration<double>(Clock::now() - asked).count();
            close(s);
            for (int i = 0; i < CLIENTS; ++i) {
                replies[i] = tcp_read_reply(burst[i], 20000);
                close(burst[i]);
            }
            after_the_keys(start);
            kill(run.pid, SIGINT);
        };
        run_instrument(run);
        EXPECT_EQ(hello, "hello");
        printf("%s: greeting answered in %.3f s\n", c.name, hello_s);
        if (TIMED) {
            EXPECT_LT(hello_s, 1.0);
        }
        for (int i = 0; i < CLIENTS; ++i)
            EXPECT_EQ(replies[i], wanted[i]) << "client " << i;
        const KeyPace pace = key_pace(run);
        EXPECT_EQ(pace.keys, 120u);
        EXPECT_LE(pace.slowest, 3u);
        EXPECT_EQ(run.status, 0);
    }
}

}  // namespace
