// The TCP command server over real TCP on loopback: a client in this
// process, the server served pass by pass as the main loop does, the
// sensor on socket 2 on the simulated board.
#include "app/tcpserver.h"

#include "core/deviceblock.h"
#include "store/amplification.h"
#include "measure/extsensor_fixture.h"
#include "measure/readout.h"

#include "gui_vars.h"

#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int POLLS = 50;

// Matches may overlap, since each search resumes one character after the last hit: "aa" is found
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}  // passes a reply may take; each wait is short once run down

// Client and server share this one thread, so the server moves only inside tcp_server_poll; a
// client call that blocks before the server has had its passes waits for an answer nobody is there
// to give.
class TcpServer : public ExtSensorTest {
protected:
    // Descriptors the fixture closes in TearDown. A test that closes one itself must remove it or
    // set it to -1, or TearDown would close the same number again, by then perhaps another
    // socket's.
    std::vector<int> clients;
    std::string out;

    void SetUp() override
    {
        ExtSensorTest::SetUp();
        TcpServer_Reset();
        server_enabled = 1;
        // Port 0 lets the system pick a free port, so tests read the real one from
        // tcp_server.port.
        sim_set_server_port(0);
        out = printed(tcp_server_start);
        ASSERT_GE(tcp_server.listener, 0) << out;
    }
    void TearDown() override
    {
        for (int c : clients)
            if (c >= 0)
                close(c);
        (void)printed(tcp_server_end);
        TcpServer_Reset();
        server_enabled = 0;
        ExtSensorTest::TearDown();
    }

    // A client connected and taken into the table.
    int connect_client()
    {
        int c = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(tcp_server.port);
        // The kernel completes the handshake from the listen queue, so connect returns before the
        // server has accepted. EXPECT and not ASSERT, which cannot be used in a function that
        // returns a value.
        EXPECT_EQ(connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << strerror(errno);
        clients.push_back(c);
        const int before = tcp_server.client_count;
        // Ends on any change of the count, a fall included: a full table that drops ten clients
        // and takes this one goes down by nine. Without a change the descriptor is still returned
        // after POLLS passes.
        for (int i = 0; i < POLLS && tcp_server.client_count == before; ++i)
            out += printed(tcp_server_poll);
        return c;
    }

    // Sends one command and waits for its reply ("" when none comes once the
    // server has handled the command).
    std::string exchange(int c, const std::string& command)
    {
        // Taken before the send, so that the log line of an earlier command does not pass for this
        // one's.
        const size_t seen = occurrences(out, "get command 3 (");
        EXPECT_EQ(send(c, command.data(), command.size(), 0), static_cast<ssize_t>(command.size()));
        std::string reply;
        // A command without a reply ends the loop at i = 6 at the earliest, after seven passes,
        // once its log line is there and the queue is empty.
        for (int i = 0; i < POLLS; ++i) {
            out += printed(tcp_server_poll);
            char buf[2048];
            // Must not block, as the server runs only in the poll above. Both 0 and -1 lead to
            // another pass.
            ssize_t n = recv(c, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                reply.assign(buf, static_cast<size_t>(n));
                break;
            }
            // A setcomp answers once its memory work is done.
            if (occurrences(out, "get command 3 (") > seen && i > 5 && tcp_server.queue_count == 0)
                break;
        }
        return reply;
    }
    const uint8_t* memory() { return sim_i2c_memory(0); }
    // Plugs the preset into socket 2 and runs two passes, after which the sensor must be active. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    void identify(const char* preset)
    {
        plug(2, preset);
        cycle();
        cycle();
        ASSERT_EQ(sensor2_active, 1u);
    }
};

TEST_F(TcpServer, StartsListeningOnLoopbackAndPrintsItsPort)
{
    EXPECT_TRUE(has(out,
                    "server is enable\nqordaapp listening on port " + std::to_string(tcp_server.port) +
                        ". socket: " + std::to_string(tcp_server.listener) + "\n"))
        << out;
    EXPECT_NE(tcp_server.port, 0);
}

TEST_F(TcpServer, GreetingIsAnsweredWithoutFraming)
{
    int c = connect_client();
    EXPECT_EQ(exchange(c, "HELLO"), "hello");
    // The newline is not stripped, so this is another text than "hello". Like "quit" it sorts
    // before "setcomp" and gets silence, where later texts get "SetComp NOK".
    EXPECT_EQ(exchange(c, "hello\n"), "");
    EXPECT_EQ(exchange(c, "quit"), "");
    EXPECT_EQ(exchange(c, "hello"), "hello");
    EXPECT_TRUE(has(out, "get command 3 (HELLO)\n")) << out;
}

TEST_F(TcpServer, LevelAndAmplification)
{
    int c = connect_client();
    // The level is held in tenths: 423 is sent as 42.3.
    GuiVar_SensorUS_Level = 423;
    EXPECT_EQ(exchange(c, "getrms"), "42.3");
    EXPECT_TRUE(has(out, "RSM value = 42.3 dbuV \n"));

    SensorUS_SetAmplification(10);
    // The command is found inside the text, not only at its start, so the leading x does not stop
    // it.
    EXPECT_EQ(exchange(c, "xsetamp:30"), "30");
    EXPECT_EQ(SensorUS_GetAmplification(), 30);
    // Case counts for setamp; "Setamp:30" sorts before "setcomp".
    EXPECT_EQ(exchange(c, "Setamp:30x"), "");
    EXPECT_EQ(exchange(c, "setamp"), "");
    EXPECT_EQ(SensorUS_GetAmplification(), 30);
}

// A number no int holds asks for the amplification at its end, which the
// sensor's limits then hold.
TEST_F(TcpServer, SetampBeyondAnyIntIsHeldAtTheSensorsLimits)
{
    int c = connect_client();
    SensorUS_SetAmplification(90);
    // The limits are read back after asking for 90 and for 0, so that the test names neither.
    const int highest = SensorUS_GetAmplification();
    SensorUS_SetAmplification(0);
    const int lowest = SensorUS_GetAmplification();
    SensorUS_SetAmplification(30);
    // The reply echoes the text that was sent, not the value that was set.
    EXPECT_EQ(exchange(c, "setamp:99999999999999999999999"), "99999999999999999999999");
    EXPECT_EQ(SensorUS_GetAmplification(), highest);
    EXPECT_EQ(exchange(c, "setamp:-99999999999999999999999"), "-99999999999999999999999");
    EXPECT_EQ(SensorUS_GetAmplification(), lowest);
}

// The echo is cut to what the reply holds.
TEST_F(TcpServer, LongSetampEchoIsCutAt149Characters)
{
    int c = connect_client();
    // The number ends at the first x, giving 20; the echo is "20" and 147 of the 1000 x.
    const std::string tail = "20" + std::string(1000, 'x');
    EXPECT_EQ(exchange(c, "setamp:" + tail), tail.substr(0, 149));
    EXPECT_EQ(SensorUS_GetAmplification(), 20);
}

TEST_F(TcpServer, NumbersWithAndWithoutASensorOnSocketTwo)
{
    int c = connect_client();
    EqNr = 270100042;
    serialNr = 4242;
    EXPECT_EQ(exchange(c, "getequimpentnr"), "270100042,4242,0");
    EXPECT_EQ(exchange(c, "getsensor2"), ",0,0.0");
    identify("orvask7");
    EXPECT_EQ(exchange(c, "GetEquimpentNr"), "270100042,4242,1234567");
    char want[120];
    snprintf(want, sizeof want, "%s,1234567,%2.1f", resistor_sensor2.name,
             static_cast<double>(resistor_sensor2.us_compensation));
    EXPECT_EQ(exchange(c, "getsensor2"), want);
}

TEST_F(TcpServer, SetcompWritesTheCompensationRecord)
{
    identify("orvask7");
    int c = connect_client();
    uint8_t before[17];
    memcpy(before, memory(), sizeof before);
    EXPECT_EQ(exchange(c, "setcomp:1.5:17:6:21"), "SetComp OK");
    const uint8_t* m = memory();
    EXPECT_EQ(m[6], 0xAA);
    float v = 0;
    // Copied out because offset 10 is not aligned for a float. 1.5f is 0x3FC00000, stored low byte
    // first as 00 00 C0 3F in bytes 10 to 13.
    memcpy(&v, m + 10, 4);
    EXPECT_EQ(v, 1.5f);
    EXPECT_EQ(m[10], 0x00);
    EXPECT_EQ(m[13], 0x3F);
    EXPECT_EQ(m[14], 17);
    EXPECT_EQ(m[15], 6);
    EXPECT_EQ(m[16], 21);
    for (int i : {0, 1, 2, 3, 4, 5, 7, 8, 9})
        EXPECT_EQ(m[i], before[i]) << i;
    EXPECT_EQ(analogcontrol_shadow() & (3u << 15), 3u << 15);  // pull-downs on again
    EXPECT_TRUE(has(out, "compensation to write = 1.500000, 0x 0 0 c0 3f\ndate = 0x 11 6 15 \n")) << out;
    // Case ignored for the prefix.
    EXPECT_EQ(exchange(c, "SETCOMP:-2.5:1:12:0"), "SetComp OK");
    memcpy(&v, memory() + 10, 4);
    EXPECT_EQ(v, -2.5f);
}

// Only a real setcomp reaches the sensor memory: texts that sort after
// "setcomp" without its fields, and fields out of range, get "SetComp NOK".
TEST_F(TcpServer, SetcompThatIsNoneTouchesNothing)
{
    identify("orvask7");
    int c = connect_client();
    std::vector<uint8_t> before(memory(), memory() + 256);
    // The write count also catches a write that puts back the same bytes, which comparing the
    // contents cannot show.
    const unsigned writes = sim_i2c_memory_writes();
    // Several entries differ from the accepted 1.5:17:6:21 in one place: a day of 0 or 32, a month
    // of 13, a year of 100, a missing or empty field, a stray character, a trailing newline.
    for (const char* text : {"status", "zz", "setcomp:nan:1:1:1", "setcomp:200:1:1:1", "setcomp:90:1:1:1",
                             "setcomp:inf:1:1:1", "setcomp:1.5:17:6:21\n", "setcomp:1.5:0:6:21", "setcomp:1.5:32:6:21",
                             "setcomp:1.5:17:13:21", "setcomp:1.5:17:6:100", "setcomp:1.5:17:6", "setcomp:1.5:17:6:2x",
                             "setcomp:1.5x:17:6:21", "setcompx:1.5:17:6:21", "setcomp::17:6:21"}) {
        EXPECT_EQ(exchange(c, text), "SetComp NOK") << text;
    }
    EXPECT_EQ(std::vector<uint8_t>(memory(), memory() + 256), before);
    EXPECT_EQ(sim_i2c_memory_writes(), writes);
    // The word alone sorts equal: no answer.
    EXPECT_EQ(exchange(c, "setcomp"), "");
}

TEST_F(TcpServer, SetcompOnAMemoryThatFailsSetsThePullDownsAgain)
{
    identify("orvask7");
    int c = connect_client();
    struct Case {
        const char* setting;
        const char* value;
    } cases[] = {
        {"sensor2_memory_readback", "12"}, {"sensor2_memory_write_fail", "on"}, {"sensor2_memory_fail", "always"}};
    // Each fault is switched off at the end of its round, so that the next acts alone. Reply and
    // pull-downs must come out the same whichever way the memory fails.
    for (const Case& k : cases) {
        ASSERT_TRUE(sim_setting(k.setting, k.value)) << k.setting;
        EXPECT_EQ(exchange(c, "setcomp:3.5:1:2:3"), "SetComp NOK") << k.setting;
        EXPECT_EQ(analogcontrol_shadow() & (3u << 15), 3u << 15) << k.setting;
        ASSERT_TRUE(sim_setting(k.setting, "off"));
    }
}

TEST_F(TcpServer, LoadIdentifiesTheSensorAgain)
{
    identify("orvask7");
    int c = connect_client();
    SensorUS_SetAmplification(40);
    EXPECT_EQ(exchange(c, "load"), "load OK");
    EXPECT_EQ(SensorUS_GetAmplification(), 0);
    EXPECT_EQ(old_sensor2_class, 'f');
}

TEST_F(TcpServer, ClosingClientIsReportedByItsName)
{
    int c = connect_client();
    ASSERT_EQ(tcp_server.client_count, 1);
    char name[32];
    // The server names a client by the descriptor of its own end, not by c, with at least two
    // digits (7 gives client#07). Read before the close, while the table entry still exists.
    snprintf(name, sizeof name, "client#%02d", tcp_server.clients[0].socket);
    EXPECT_TRUE(has(out, std::string("connected client ") + name + "\n")) << out;
    close(c);
    clients.clear();
    for (int i = 0; i < POLLS && tcp_server.client_count == 1; ++i)
        out += printed(tcp_server_poll);
    EXPECT_EQ(tcp_server.client_count, 0);
    EXPECT_TRUE(has(out, std::string("disconnecting client ") + name + "\n")) << out;
}

TEST_F(TcpServer, HundredAndFirstClientIsClosedAtOnce)
{
    for (int i = 0; i < TCP_MAX_CLIENTS; ++i)
        (void)connect_client();
    ASSERT_EQ(tcp_server.client_count, TCP_MAX_CLIENTS);
    int extra = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(tcp_server.port);
    // Succeeds even with a full table: the kernel accepts first, and the server's refusal shows as
    // a close afterwards.
    ASSERT_EQ(connect(extra, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    clients.push_back(extra);
    for (int i = 0; i < POLLS && !has(out, "too many clients"); ++i)
        out += printed(tcp_server_poll);
    EXPECT_TRUE(has(out, "too many clients, closing client#")) << out;
    EXPECT_EQ(tcp_server.client_count, TCP_MAX_CLIENTS);
    char buf[8];
    // Bounds the wait at one second: without a close recv would then return -1, where 0 means the
    // other side has closed.
    timeval tv{1, 0};
    setsockopt(extra, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    EXPECT_EQ(recv(extra, buf, sizeof buf, 0), 0);  // closed by the server
    // The others are still served.
    EXPECT_EQ(exchange(clients[0], "hello"), "hello");
}

// A new client takes the place of clients that have gone (their unread
// commands still queued): a full table does not refuse it.
TEST_F(TcpServer, FullTableGivesUpClientsThatHaveClosed)
{
    for (int i = 0; i < TCP_MAX_CLIENTS; ++i)
        (void)connect_client();
    ASSERT_EQ(tcp_server.client_count, TCP_MAX_CLIENTS);
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(send(clients[i], "getrms", 6, 0), 6);
        close(clients[i]);
        clients[i] = -1;
    }
    int fresh = connect_client();
    EXPECT_FALSE(has(out, "too many clients")) << out;
    EXPECT_EQ(tcp_server.client_count, TCP_MAX_CLIENTS - 10 + 1);
    EXPECT_EQ(exchange(fresh, "hello"), "hello");
}

// Clients of a full table that have ended their side after their command
// are answered before they give their places up.
TEST_F(TcpServer, FullTableAnswersClientsThatEndedTheirSide)
{
    for (int i = 0; i < TCP_MAX_CLIENTS; ++i)
        (void)connect_client();
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(send(clients[i], "hello", 5, 0), 5);
        // Ends only the sending side: the server reads the command and then the end, while the
        // client can still receive.
        shutdown(clients[i], SHUT_WR);
    }
    (void)connect_client();
    EXPECT_FALSE(has(out, "too many clients")) << out;
    EXPECT_EQ(tcp_server.client_count, TCP_MAX_CLIENTS - 10 + 1);
    for (int i = 0; i < 10; ++i) {
        char buf[16];
        timeval tv{1, 0};
        setsockopt(clients[i], SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        EXPECT_EQ(recv(clients[i], buf, sizeof buf, 0), 5) << i;
        EXPECT_EQ(std::string(buf, 5), "hello") << i;
        EXPECT_EQ(recv(clients[i], buf, sizeof buf, 0), 0) << i;  // then closed
    }
}

TEST_F(TcpServer, EndClosesClientsAndTheListener)
{
    (void)connect_client();
    char name[32];
    snprintf(name, sizeof name, "client#%02d", tcp_server.clients[0].socket);
    // The exact text fixes the order too: clients first, then the listener. TearDown calls
    // tcp_server_end once more on the ended server.
    std::string end = printed(tcp_server_end);
    EXPECT_EQ(end, std::string("end_qordasocket\nclose socket for ") + name + "\nclose qorda socket\n");
    EXPECT_EQ(tcp_server.listener, -1);
}

TEST_F(TcpServer, RestartListensAtOnceOnTheSamePort)
{
    int c = connect_client();
    (void)exchange(c, "hello");
    // Saved because the system chose it at the first start; the restart has to ask for that very
    // number.
    const uint16_t port = tcp_server.port;
    (void)printed(tcp_server_end);
    // The server's side of the connection lingers in TIME_WAIT.
    sim_set_server_port(port);
    // The client end stays open until TearDown, so the kernel still knows the old connection; a
    // plain bind to its port could be refused.
    std::string again = printed(tcp_server_start);
    EXPECT_GE(tcp_server.listener, 0) << again;
    EXPECT_EQ(tcp_server.port, port);
}

// Stands outside the fixture, whose SetUp switches the server on, so it does its own reset and
// clean-up.
TEST(TcpServerOff, WithoutFlagOrMarkerNothingListens)
{
    sim_reset();
    sim_set_root(test_root("tcp_off"));
    TcpServer_Reset();
    server_enabled = 0;
    sim_set_server_port(0);
    testing::internal::CaptureStdout();
    tcp_server_start();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "server is disable\n");
    EXPECT_EQ(tcp_server.listener, -1);
    testing::internal::CaptureStdout();
    tcp_server_poll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The marker file switches it on.
    write_file(board_path(TCP_SERVER_MARKER), "");
    testing::internal::CaptureStdout();
    tcp_server_start();
    out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(has(out, "server is enable\n")) << out;
    EXPECT_GE(tcp_server.listener, 0);
    EXPECT_EQ(server_enabled, 1);
    testing::internal::CaptureStdout();
    tcp_server_end();
    (void)testing::internal::GetCapturedStdout();
    TcpServer_Reset();
    server_enabled = 0;
}

#ifndef NDEBUG
// A client index outside the table can only be a programming error: the
// assertion stops the program.
TEST(TcpServerDeathTest, RemovingAClientOutsideTheTableIsAsserted)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // TCP_MAX_CLIENTS is the first index past the table, and "index" must match the child's error
    // output. With NDEBUG assert does nothing, hence the guard around the test.
    EXPECT_DEATH(tcp_remove_client(TCP_MAX_CLIENTS), "index");
}
#endif

}  // namespace
