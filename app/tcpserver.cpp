// tcpserver.cpp: the command server.
#include "app/tcpserver.h"

#include "board/board.h"
#include "core/deviceblock.h"
#include "core/process.h"
#include "core/syserr.h"
#include "drivers/analogcontrol.h"
#include "drivers/i2c.h"
#include "gui/gui.h"
#include "gui_vars.h"
#include "store/amplification.h"
#include "state/channels.h"
#include "measure/extdetect.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

TcpServerState tcp_server;

namespace {

constexpr int LISTEN_BACKLOG = 100;
constexpr long WAIT_US = 100000;
constexpr uint64_t SERVICE_SHARE_US = 2000;  // the clients' share of a pass
constexpr uint64_t LOAD_SETTLE_US = 100;  // from a load's identification to its amplification
constexpr int COMPENSATION_RECORD_SIZE = static_cast<int>(sizeof tcp_server.setcomp_record);
constexpr int MEMORY_CHUNK = 8;  // bytes the memory takes in one write cycle
constexpr uint8_t COMPENSATION_PRESENT = 0xAA;
constexpr float COMPENSATION_LIMIT_DB = 90.0f;

timeval wait_timeout{};  // set once; the waits count it down
char receive_buffer[TCP_RECEIVE_SIZE + 1];
char reply[TCP_REPLY_SIZE];

void print_error(const char* what) { printf("%s: %s\n", what, strerror(errno)); }

// ---- setcomp's fields ----------------------------------------------------------

// Digits only, the whole field, at most max.
bool parse_small(const char* begin, const char* end, int lo, int hi, uint8_t* out)
{
    if (begin == end || end - begin > 3)
        return false;
    int v = 0;
    for (const char* p = begin; p < end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
    }
    if (v < lo || v > hi)
        return false;
    *out = static_cast<uint8_t>(v);
    return true;
}

struct Compensation {
    float db;
    uint8_t day, month, year;
};

// "setcomp:<dB>:<day>:<month>:<year>", the prefix's case ignored; the year
// runs to the end of the text.
bool parse_setcomp(const char* text, Compensation* c)
{
    constexpr const char* PREFIX = "setcomp:";
    if (strncasecmp(text, PREFIX, strlen(PREFIX)) != 0)
        return false;
    const char* field = text + strlen(PREFIX);
    const char* colon = strchr(field, ':');
    if (!colon || colon == field)
        return false;
    char number[32];
    if (colon - field >= static_cast<long>(sizeof number))
        return false;
    memcpy(number, field, static_cast<size_t>(colon - field));
    number[colon - field] = '\0';
    char* end = nullptr;
    errno = 0;
    float db = strtof(number, &end);
    if (errno || *end != '\0' || !std::isfinite(db) || std::fabs(db) >= COMPENSATION_LIMIT_DB)
        return false;
    c->db = db;
    const char* day = colon + 1;
    const char* month = strchr(day, ':');
    if (!month || !parse_small(day, month, 1, 31, &c->day))
        return false;
    ++month;
    const char* year = strchr(month, ':');
    if (!year || !parse_small(month, year, 1, 12, &c->month))
        return false;
    ++year;
    return parse_small(year, year + strlen(year), 0, 99, &c->year);
}

void put_float_le(uint8_t* at, float v)
{
    uint32_t bits = 0;
    memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// ---- setcomp's memory work, one step per pass -------------------------------------

// The steps in their order, each with the wait the hardware needs after it.
enum SetcompStep : int {
    SETCOMP_PULLDOWN2_OFF,
    SETCOMP_PULLDOWN3_OFF,
    SETCOMP_MUX,
    SETCOMP_READ,  // the record read, changed and its first chunk written
    SETCOMP_CHUNK2,
    SETCOMP_CHUNK3,
    SETCOMP_READ_BACK,
    SETCOMP_PULLDOWN2_ON,
    SETCOMP_PULLDOWN3_ON,  // the last: the answer follows it
};
constexpr uint64_t SETCOMP_WAIT_US[] = {10, 10, 100, 5000, 5000, 5000, 0, 1, 10};
static_assert(sizeof SETCOMP_WAIT_US / sizeof SETCOMP_WAIT_US[0] == SETCOMP_PULLDOWN3_ON + 1);

bool write_chunk(int index)
{
    const int at = index * MEMORY_CHUNK;
    const int length = std::min(MEMORY_CHUNK, COMPENSATION_RECORD_SIZE - at);
    if (i2c_raw_write_bytes(I2C_DEVICE_MEMORY, tcp_server.setcomp_record + at, length, at) == 0)
        return true;
    printf("%s: error writing %d bytes.\n", __func__, length);
    return false;
}

// The record of the memory read and given the compensation and its date.
bool read_and_change_record(const TcpHardwareCommand& c)
{
    uint8_t bytes[4];
    put_float_le(bytes, c.setcomp_db);
    printf("compensation to write = %f, 0x %x %x %x %x\n", static_cast<double>(c.setcomp_db), bytes[0], bytes[1],
           bytes[2], bytes[3]);
    const uint8_t* date = c.setcomp_date;
    printf("date = 0x %x %x %x \n", date[0], date[1], date[2]);
    uint8_t* record = tcp_server.setcomp_record;
    if (i2c_read_bytes(I2C_DEVICE_MEMORY, record, COMPENSATION_RECORD_SIZE, 0) != 0)
        return false;
    record[6] = COMPENSATION_PRESENT;
    memcpy(record + 10, bytes, sizeof bytes);
    memcpy(record + 14, date, 3);
    return true;
}

bool read_back_matches()
{
    uint8_t back[COMPENSATION_RECORD_SIZE];
    if (i2c_read_bytes(I2C_DEVICE_MEMORY, back, COMPENSATION_RECORD_SIZE, 0) != 0)
        return false;
    bool same = true;
    printf("%s_rxbuf2\n", "write_sensor2_compensation");
    for (int i = 0; i < COMPENSATION_RECORD_SIZE; ++i) {
        printf("0x%X ", back[i]);
        if (back[i] != tcp_server.setcomp_record[i])
            same = false;
    }
    printf("\n");
    return same;
}

TcpHardwareCommand& queue_first() { return tcp_server.queue[tcp_server.queue_first]; }
bool queue_full() { return tcp_server.queue_count >= TCP_QUEUE_SIZE; }

// One step of the first entry's setcomp, once the wait of the step before
// has passed; a failed step goes on with the pull-downs, the answer then
// "SetComp NOK".  True once the last step is done.
bool setcomp_step()
{
    const uint64_t now = board_monotonic_us();
    if (now < tcp_server.setcomp_due_us)
        board_sleep_us(tcp_server.setcomp_due_us - now);
    const int step = tcp_server.setcomp_step;
    bool ok = true;
    switch (step) {
    case SETCOMP_PULLDOWN2_OFF: (void)analogcontrol_sensor2_sck_pulldown_off(); break;
    case SETCOMP_PULLDOWN3_OFF: (void)analogcontrol_sensor3_sck_pulldown_off(); break;
    case SETCOMP_MUX: (void)mux_selection(I2C_CHANNEL_A); break;
    case SETCOMP_READ: ok = read_and_change_record(queue_first()) && write_chunk(0); break;
    case SETCOMP_CHUNK2: ok = write_chunk(1); break;
    case SETCOMP_CHUNK3: ok = write_chunk(2); break;
    case SETCOMP_READ_BACK: ok = read_back_matches(); break;
    case SETCOMP_PULLDOWN2_ON: (void)analogcontrol_sensor2_sck_pulldown_on(); break;
    default: (void)analogcontrol_sensor3_sck_pulldown_on(); break;
    }
    tcp_server.setcomp_due_us = board_monotonic_us() + SETCOMP_WAIT_US[step];
    if (!ok) {
        tcp_server.setcomp_ok = false;
        tcp_server.setcomp_step = SETCOMP_PULLDOWN2_ON;
        return false;
    }
    if (step < SETCOMP_PULLDOWN3_ON) {
        tcp_server.setcomp_step = step + 1;
        return false;
    }
    return true;
}

// The end of a load whose sensor was identified in the pass before: once
// 100 us have passed since the identification (the main loop's pass in
// between is longer), amplification 0.
void finish_load()
{
    const uint64_t since = board_monotonic_us() - tcp_server.load_identified_us;
    if (since < LOAD_SETTLE_US)
        board_sleep_us(LOAD_SETTLE_US - since);
    SensorUS_SetAmplification(0);
}

// The first entry's work begun: a load's identification, or a setcomp's
// steps made ready for the passes that follow.
void start_first()
{
    tcp_server.first_started = true;
    if (queue_first().kind == TcpHardwareKind::Load) {
        ExternalDetection_IdentifySocket2Again();
        tcp_server.load_identified_us = board_monotonic_us();
        return;
    }
    tcp_server.setcomp_ok = true;
    tcp_server.setcomp_step = SETCOMP_PULLDOWN2_OFF;
    tcp_server.setcomp_due_us = 0;
}

int client_index(int socket)
{
    for (int i = 0; i < tcp_server.client_count; ++i)
        if (tcp_server.clients[i].socket == socket)
            return i;
    return -1;
}

bool serve_client_that_left(int socket, const char* name);

// The first entry answered and taken from the queue: its client is read
// again, or, when it has left the table, what it sent after the command is
// served and its connection closed.
void answer_first(const char* answer)
{
    const TcpHardwareCommand done = queue_first();
    tcp_server.queue_first = (tcp_server.queue_first + 1) % TCP_QUEUE_SIZE;
    --tcp_server.queue_count;
    tcp_server.first_started = false;
    if (done.socket < 0)
        return;
    tcp_send_text(done.socket, answer);
    if (!done.left) {
        const int i = client_index(done.socket);
        if (i >= 0)
            tcp_server.clients[i].waiting = false;
        return;
    }
    if (!serve_client_that_left(done.socket, done.name)) {
        close(done.socket);
        printf("disconnecting client %s\n", done.name);
    }
}

// The queue's work of one pass: the first entry's next step (a load's end,
// a step of a setcomp), and the next entry's start once the first is
// answered.
void hardware_pass()
{
    if (tcp_server.queue_count > 0 && tcp_server.first_started) {
        if (queue_first().kind == TcpHardwareKind::Load) {
            finish_load();
            answer_first("load OK");
        } else if (setcomp_step()) {
            answer_first(tcp_server.setcomp_ok ? "SetComp OK" : "SetComp NOK");
        }
    }
    if (tcp_server.queue_count > 0 && !tcp_server.first_started)
        start_first();
}

// The queue's work carried to its end at once for the entry under way (the
// memory is never left half-written) and answered; the entries that wait
// close their connections unanswered.
void end_queue()
{
    if (tcp_server.queue_count > 0 && tcp_server.first_started) {
        const TcpHardwareCommand& c = queue_first();
        const char* answer = "load OK";
        if (c.kind == TcpHardwareKind::Load) {
            finish_load();
        } else {
            while (!setcomp_step()) {}
            answer = tcp_server.setcomp_ok ? "SetComp OK" : "SetComp NOK";
        }
        if (c.socket >= 0)
            tcp_send_text(c.socket, answer);
        if (c.left && c.socket >= 0)
            close(c.socket);
        tcp_server.queue_first = (tcp_server.queue_first + 1) % TCP_QUEUE_SIZE;
        --tcp_server.queue_count;
    }
    if (tcp_server.queue_count > 0)
        printf("%s: %d load or setcomp commands not answered.\n", __func__, tcp_server.queue_count);
    for (; tcp_server.queue_count > 0; --tcp_server.queue_count) {
        const TcpHardwareCommand& c = queue_first();
        if (c.left && c.socket >= 0)
            close(c.socket);
        tcp_server.queue_first = (tcp_server.queue_first + 1) % TCP_QUEUE_SIZE;
    }
    tcp_server.first_started = false;
}

// A load or setcomp put last in the queue for the client on socket; false
// when the queue is full.
bool enqueue(TcpHardwareKind kind, int socket, float db, uint8_t day, uint8_t month, uint8_t year)
{
    if (queue_full()) {
        printf("%s: the queue is full, the command is not taken.\n", __func__);
        return false;
    }
    TcpHardwareCommand& c = tcp_server.queue[(tcp_server.queue_first + tcp_server.queue_count) % TCP_QUEUE_SIZE];
    c = TcpHardwareCommand{kind, socket, false, {}, db, {day, month, year}};
    ++tcp_server.queue_count;
    const int i = client_index(socket);
    if (i >= 0)
        tcp_server.clients[i].waiting = true;
    return true;
}

// The last entry of the client on socket, or nullptr.
TcpHardwareCommand* waiting_entry(int socket)
{
    for (int k = tcp_server.queue_count - 1; k >= 0; --k) {
        TcpHardwareCommand& c = tcp_server.queue[(tcp_server.queue_first + k) % TCP_QUEUE_SIZE];
        if (c.socket == socket)
            return &c;
    }
    return nullptr;
}

// What a client that has ended its side still has to be answered, block by
// block, to its end; true when a block put a load or setcomp in the queue,
// which then holds the connection (and serves the rest after its answer),
// false when all is answered and the connection is the caller's to close.
bool serve_client_that_left(int socket, const char* name)
{
    for (;;) {
        const int n = tcp_receive(socket, receive_buffer);
        if (n == 0)
            return false;
        tcp_handle_command(socket, receive_buffer, n);
        TcpHardwareCommand* c = waiting_entry(socket);
        if (c && !c->left) {
            c->left = true;
            snprintf(c->name, sizeof c->name, "%s", name);
            return true;
        }
    }
}

// Closes the client at the index, removes it and reports it.
void disconnect_client(int index)
{
    char name[sizeof tcp_server.clients[index].name];
    snprintf(name, sizeof name, "%s", tcp_server.clients[index].name);
    close(tcp_server.clients[index].socket);
    tcp_remove_client(index);
    printf("disconnecting client %s\n", name);
}

// One received block of the client at the index answered, or the client
// closed when its peer has closed and nothing is left to read.
void serve_client(int index)
{
    const int s = tcp_server.clients[index].socket;
    const int n = tcp_receive(s, receive_buffer);
    if (n != 0)
        tcp_handle_command(s, receive_buffer, n);
    else
        disconnect_client(index);
}

// A full table makes room for a new client with the clients whose peer has
// ended its side: each is answered what it sent (as a client that sends its
// command and ends its side at once expects), then closed; one whose load or
// setcomp waits in the queue leaves the table to the queue, which answers
// it and the rest of what it sent, then closes it.  A new client is so
// neither refused nor kept waiting behind connections that have ended.
void make_room()
{
    for (int i = tcp_server.client_count - 1; i >= 0; --i) {
        TcpClientRecord& c = tcp_server.clients[i];
        pollfd p{c.socket, POLLIN | POLLRDHUP, 0};
        if (poll(&p, 1, 0) <= 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0)
            continue;
        TcpHardwareCommand* waiting = c.waiting ? waiting_entry(c.socket) : nullptr;
        if (waiting) {
            waiting->left = true;
            snprintf(waiting->name, sizeof waiting->name, "%s", c.name);
        } else if (queue_full()) {
            continue;  // what it sent may need the queue: it keeps its place
        } else if (!serve_client_that_left(c.socket, c.name)) {
            disconnect_client(i);
            continue;
        }
        tcp_remove_client(i);
    }
}

void accept_client()
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    int s = accept(tcp_server.listener, reinterpret_cast<sockaddr*>(&address), &length);
    if (s < 0) {
        printf("!!!! error when accept() !!!!\n");
        return;
    }
    char name[256];
    snprintf(name, sizeof name, "client#%02d", s);
    if (tcp_server.client_count >= TCP_MAX_CLIENTS)
        make_room();
    if (tcp_server.client_count >= TCP_MAX_CLIENTS) {
        // The table is full: the connection is closed at once.
        printf("too many clients, closing %s\n", name);
        close(s);
        return;
    }
    tcp_set_nonblocking(s);
    if (s > tcp_server.highest)
        tcp_server.highest = s;
    TcpClientRecord& c = tcp_server.clients[tcp_server.client_count++];
    c = TcpClientRecord{};
    c.socket = s;
    snprintf(c.name, sizeof c.name, "%s", name);
    printf("connected client %s\n", c.name);
}

// The clients whose sockets are ready, in turn from where the last pass
// stopped, one block each, while the pass's share lasts.  A client whose
// load or setcomp waits is not read; the queue's room ends the share.
void serve_ready_clients(const fd_set& ready)
{
    int turn[TCP_MAX_CLIENTS];
    int count = 0;
    for (int k = 0; k < tcp_server.client_count; ++k) {
        const int i = (tcp_server.next_client + k) % tcp_server.client_count;
        if (!tcp_server.clients[i].waiting && FD_ISSET(tcp_server.clients[i].socket, &ready))
            turn[count++] = tcp_server.clients[i].socket;
    }
    const uint64_t start = board_monotonic_us();
    for (int k = 0; k < count && !queue_full(); ++k) {
        const int i = client_index(turn[k]);
        if (i < 0)
            continue;
        const int before = tcp_server.client_count;
        serve_client(i);
        // The client after it is first in the next pass.
        tcp_server.next_client = tcp_server.client_count < before ? i : i + 1;
        if (tcp_server.next_client >= tcp_server.client_count)
            tcp_server.next_client = 0;
        if (board_monotonic_us() - start >= SERVICE_SHARE_US)
            return;
    }
}

}  // namespace

// ---- Start and end ---------------------------------------------------------------

void tcp_server_start()
{
    if (!server_enabled) {
        int fd = board_open(TCP_SERVER_MARKER, O_RDONLY);
        if (fd >= 0) {
            server_enabled = 1;
            (void)board_close(fd);
        }
    }
    if (!server_enabled) {
        printf("server is disable\n");
        tcp_server.listener = -1;
        return;
    }
    printf("server is enable\n");
    tcp_server.listener = tcp_open_listener();
    tcp_server.highest = tcp_server.listener;
    wait_timeout.tv_sec = 0;
    wait_timeout.tv_usec = WAIT_US;
    if (tcp_server.listener >= 0)
        gui_loop_service = tcp_server_poll;
}

int tcp_open_listener()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) {
        print_error("socket()");
        return -1;
    }
    // A restart listens at once, whatever connections of the last run linger.
    int on = 1;
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
        printf("!!! setsockopt(SO_REUSEADDR) failed !!!\n");
    const BoardServerAddress where = board_server_address();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(where.address);
    address.sin_port = htons(where.port);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        print_error("bind()");
        close(s);
        return -1;
    }
    if (listen(s, LISTEN_BACKLOG) < 0) {
        print_error("listen()");
        close(s);
        return -1;
    }
    socklen_t length = sizeof address;
    if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        tcp_server.port = ntohs(address.sin_port);
    printf("qordaapp listening on port %d. socket: %d\n", tcp_server.port, s);
    return s;
}

void tcp_server_end()
{
    printf("end_qordasocket\n");
    if (tcp_server.listener == -1)
        return;
    end_queue();
    for (int i = 0; i < tcp_server.client_count; ++i) {
        printf("close socket for %s\n", tcp_server.clients[i].name);
        close(tcp_server.clients[i].socket);
    }
    tcp_server.client_count = 0;
    printf("close qorda socket\n");
    close(tcp_server.listener);
    tcp_server.listener = -1;
    if (gui_loop_service == tcp_server_poll)
        gui_loop_service = nullptr;
}

void TcpServer_Reset()
{
    for (int i = 0; i < tcp_server.client_count; ++i)
        close(tcp_server.clients[i].socket);
    for (int k = 0; k < tcp_server.queue_count; ++k) {
        const TcpHardwareCommand& c = tcp_server.queue[(tcp_server.queue_first + k) % TCP_QUEUE_SIZE];
        if (c.left && c.socket >= 0)
            close(c.socket);
    }
    if (tcp_server.listener >= 0)
        close(tcp_server.listener);
    tcp_server = TcpServerState{};
    wait_timeout = timeval{};
    memset(receive_buffer, 0, sizeof receive_buffer);
    memset(reply, 0, sizeof reply);
    if (gui_loop_service == tcp_server_poll)
        gui_loop_service = nullptr;
}

// ---- Service -----------------------------------------------------------------

void tcp_set_nonblocking(int socket)
{
    int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        printf("!!! error fcntl(F_GETFL) !!!\n");
    else if (fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0)
        printf("!!! error fcntl(F_SETFL) !!!\n");
    int on = 1;
    if (setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
        printf("!!! setsockopt(SO_REUSEADDR) failed !!!\n");
}

int tcp_receive(int socket, char* buffer)
{
    ssize_t n = recv(socket, buffer, TCP_RECEIVE_SIZE, 0);
    if (n < 0) {
        printf("!! error recv() !!\n");
        n = 0;
    }
    buffer[n] = '\0';
    return static_cast<int>(n);
}

void tcp_send_text(int socket, const char* text)
{
    if (send(socket, text, strlen(text), MSG_NOSIGNAL) < 0)
        print_error("send()");
}

void tcp_remove_client(int index)
{
    // Only the server's own walks over the table name a client.
    assert(index >= 0 && index < tcp_server.client_count);
    for (int i = index; i + 1 < tcp_server.client_count; ++i)
        tcp_server.clients[i] = tcp_server.clients[i + 1];
    --tcp_server.client_count;
}

void tcp_server_poll()
{
    if (tcp_server.listener == -1)
        return;
    hardware_pass();
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(tcp_server.listener, &ready);
    for (int i = 0; i < tcp_server.client_count; ++i)
        if (!tcp_server.clients[i].waiting)
            FD_SET(tcp_server.clients[i].socket, &ready);
    if (select(tcp_server.highest + 1, &ready, nullptr, nullptr, &wait_timeout) < 0) {
        printf("!!!! error when select() !!!\n");
        return;
    }
    // A new client is taken in and the others are served in the same pass.
    if (FD_ISSET(tcp_server.listener, &ready))
        accept_client();
    serve_ready_clients(ready);
}

void tcp_test_connection()
{
    ssize_t n = read(tcp_server.listener, receive_buffer, TCP_RECEIVE_SIZE);
    if (n <= 0)
        printf("!!! test_connection return 0 !!!\n");
}

// The integer a client wrote after "setamp:", read as atoi reads it but
// held within an int: a number no int holds asks for the end it lies at,
// which the amplification then limits to what the sensor allows.
static int amplification_of(const char* digits)
{
    const long long value = strtoll(digits, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void tcp_handle_command(int socket, const char* text, int length)
{
    (void)length;
    printf("get command 3 (%s)\n", text);
    memset(reply, 0, sizeof reply);
    if (strcasecmp(text, "hello") == 0) {
        snprintf(reply, sizeof reply, "hello");
    } else if (strcasecmp(text, "getrms") == 0) {
        // The level the read-out shows: 0.0 under range or without a reading.
        snprintf(reply, sizeof reply, "%2.1f", GuiVar_SensorUS_Level / 10.0);
        printf("RSM value = %s dbuV \n", reply);
    } else if (strstr(text, "setamp") != nullptr) {
        const char* colon = strchr(text, ':');
        if (!colon)
            return;
        SensorUS_SetAmplification(amplification_of(colon + 1));
        // The echo is cut to what the reply holds.
        snprintf(reply, sizeof reply, "%.*s", TCP_REPLY_SIZE - 1, colon + 1);
    } else if (strcasecmp(text, "getequimpentnr") == 0) {
        if (sensor2_active && resistor_sensor2.valid)
            snprintf(reply, sizeof reply, "%d,%d,%d", EqNr, static_cast<int>(serialNr),
                     static_cast<int>(resistor_sensor2.serial));
        else
            snprintf(reply, sizeof reply, "%d,%d,0", EqNr, static_cast<int>(serialNr));
    } else if (strcasecmp(text, "getsensor2") == 0) {
        printf("%f \n", static_cast<double>(resistor_sensor2.us_compensation));
        snprintf(reply, sizeof reply, "%s,%d,%2.1f", resistor_sensor2.name, static_cast<int>(resistor_sensor2.serial),
                 static_cast<double>(resistor_sensor2.us_compensation));
    } else if (strcasecmp(text, "setcomp") > 0) {
        Compensation c{};
        if (!parse_setcomp(text, &c)) {
            snprintf(reply, sizeof reply, "%s", "SetComp NOK");
        } else {
            // The memory's work and the answer follow over the passes after
            // its turn comes, one hardware wait in each, so that the keys
            // and the other clients keep their pace under a flood of setcomps.
            (void)enqueue(TcpHardwareKind::Setcomp, socket, c.db, c.day, c.month, c.year);
            return;
        }
    } else if (strcasecmp(text, "load") == 0) {
        // The identification when its turn comes, the amplification and the
        // answer in the pass after it: one pass holds no more hardware waits
        // than a detection tick's, so that the keys keep their pace under a
        // flood of loads.
        (void)enqueue(TcpHardwareKind::Load, socket, 0.0f, 0, 0, 0);
        return;
    } else {
        return;
    }
    if (reply[0] != '\0')
        tcp_send_text(socket, reply);
}
