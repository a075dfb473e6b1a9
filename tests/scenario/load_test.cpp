// The whole program under load: the command server with 200 clients, of
// which the 100 it holds flood it with 10 MB of random bytes.  The server
// closes the clients beyond its table at once, keeps its memory, and
// answers a new client's greeting within a second once the flood ends.
// Keys pressed all the while each reach their handler within three passes
// of the main loop (the board's journal counts them).  Time bounds are asserted in the normal and optimised builds only; the
// sanitizer build runs the same load without them.
#include "support/instrument_run.h"
#include "support/tcp_client.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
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

// The peak resident set of a process, in kB (VmHWM); -1 when unreadable.
long peak_rss_kb(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return atol(line.c_str() + 6);
    return -1;
}

// True when the server closed the socket (end of file), false while open.
bool closed_by_server(int s)
{
    char b[256];
    for (;;) {
        ssize_t n = recv(s, b, sizeof b, MSG_DONTWAIT);
        if (n == 0)
            return true;
        if (n < 0)
            return errno == ECONNRESET || errno == EPIPE;
    }
}

struct FloodResult {
    int port = 0;
    int closed = 0, open = 0;
    long rss_before_kb = -1, rss_after_kb = -1;
    double hello_s = -1;
    std::string hello;
    size_t sent = 0;
};

void flood(const std::string& out_path, int pid, FloodResult* r)
{
    r->port = tcp_listening_port(out_path);
    ASSERT_NE(r->port, 0) << read_file(out_path);
    std::vector<int> sockets;
    for (int i = 0; i < 200; ++i)
        sockets.push_back(tcp_connect_loopback(r->port, true));
    // The server accepts one client a pass; give it time for all 200.
    std::vector<int> kept;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    std::vector<bool> gone(sockets.size(), false);
    int gone_count = 0;
    while (Clock::now() < deadline && gone_count < 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (size_t i = 0; i < sockets.size(); ++i)
            if (!gone[i] && closed_by_server(sockets[i])) {
                gone[i] = true;
                ++gone_count;
            }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (size_t i = 0; i < sockets.size(); ++i) {
        if (!gone[i] && closed_by_server(sockets[i]))
            gone[i] = true;
        if (gone[i]) {
            ++r->closed;
            close(sockets[i]);
        } else {
            kept.push_back(sockets[i]);
        }
    }
    r->open = static_cast<int>(kept.size());
    r->rss_before_kb = peak_rss_kb(pid);

    // 10 MB of random bytes over the clients kept, replies read and dropped.
    constexpr size_t TOTAL = 10u << 20;
    std::mt19937 rng(12345);
    std::vector<char> chunk(4096);
    const size_t per_client = kept.empty() ? 0 : TOTAL / kept.size();
    std::vector<size_t> sent(kept.size(), 0);
    const auto flood_deadline = Clock::now() + std::chrono::seconds(120);
    bool done = kept.empty();
    while (!done && Clock::now() < flood_deadline) {
        done = true;
        for (size_t i = 0; i < kept.size(); ++i) {
            char sink[4096];
            while (recv(kept[i], sink, sizeof sink, MSG_DONTWAIT) > 0) {}
            if (sent[i] >= per_client)
                continue;
            done = false;
            for (char& c : chunk)
                c = static_cast<char>(rng());
            const size_t want = std::min(chunk.size(), per_client - sent[i]);
            ssize_t n = send(kept[i], chunk.data(), want, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent[i] += static_cast<size_t>(n);
                r->sent += static_cast<size_t>(n);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The server works through the queued bytes for a while.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    r->rss_after_kb = peak_rss_kb(pid);
    // The flooding clients end their side; what they sent is still queued
    // at the server.
    for (int s : kept)
        shutdown(s, SHUT_WR);

    // A new client greets the instrument.
    const auto start = Clock::now();
    int s = tcp_connect_loopback(r->port, true);
    pollfd p{s, POLLOUT, 0};
    (void)poll(&p, 1, 5000);
    (void)send(s, "HELLO", 5, MSG_NOSIGNAL);
    char b[64];
    while (Clock::now() - start < std::chrono::seconds(10)) {
        pollfd q{s, POLLIN, 0};
        if (poll(&q, 1, 50) > 0) {
            ssize_t n = recv(s, b, sizeof b - 1, 0);
            if (n > 0) {
                r->hello.assign(b, static_cast<size_t>(n));
                break;
            }
            if (n == 0)
                break;
        }
    }
    r->hello_s = std::chrono::duration<double>(Clock::now() - start).count();
    close(s);
    for (int k : kept)
        close(k);
    kill(pid, SIGINT);
}

TEST(LoadTcp, TwoHundredClientsAndTenMegabytesOfRandomBytes)
{
    InstrumentRun run;
    run.root = test_root("load_tcp");
    run.real_time = true;
    run.args = {"-server"};
    run.scenario = "tcp_port 0\n";
    for (int i = 0; i < 600; ++i)
        run.scenario += key_stroke(1.0 + 0.2 * i, "DOWN");
    run.until_s = 240;
    FloodResult r;
    run.while_running = [&](const std::string& out_path) { flood(out_path, run.pid, &r); };
    run_instrument(run);
    EXPECT_EQ(r.open, 100);
    EXPECT_EQ(r.closed, 100);
    EXPECT_EQ(r.sent, (10u << 20) / 100 * 100);
    EXPECT_EQ(r.hello, "hello");
    printf("peak RSS before the flood %ld kB, after %ld kB; greeting answered in %.3f s\n", r.rss_before_kb,
           r.rss_after_kb, r.hello_s);
    EXPECT_GT(r.rss_before_kb, 0);
    EXPECT_LT(r.rss_after_kb - r.rss_before_kb, 1024);
    if (TIMED) {
        EXPECT_LT(r.rss_after_kb, 16 * 1024);
        EXPECT_LT(r.hello_s, 1.0);
    }
    EXPECT_TRUE(has(run.out, "too many clients")) << run.out.substr(0, 2000);
    EXPECT_EQ(run.status, 0);
    EXPECT_GT(count_of(run.out, "get command 3 ("), 100u);  // the server read the flood meanwhile
    const KeyPace pace = key_pace(run);
    printf("%u key records read, the slowest after %u passes\n", pace.keys, pace.slowest);
    EXPECT_GT(pace.keys, 30u);  // the flood lasts seconds: keys came during it
    EXPECT_LE(pace.slowest, 3u);
}

}  // namespace
