// tcpserver.h: the plain-text command server for the production PC.
//
// Off unless the program was started with "-server" or the marker file
// "/uboot/qordaserver" exists.  It listens where the board says
// (board_server_address: every local address and port 3499 on the
// instrument) and is served from the main loop: each pass accepts at most
// one connection and answers the clients that have sent something in turn,
// one received block each, the turn going on in the next pass where this
// one's share (2 ms) is used up.  There is no framing: one received block
// is one command, the reply is bare text.  A client that has ended its side
// is answered what it sent before it is closed.
// There is no authentication either: whoever reaches the port can set the
// amplification and rewrite the compensation of the sensor on socket 2.
//
// The two commands that work the hardware for longer ("load" and
// "setcomp") wait in a queue, in the order they came, and run one at a time
// over the passes that follow, one hardware wait in each pass, so that
// neither the keys nor the other clients wait behind a burst of them.  A
// client whose command waits is not read again until it is answered, so
// that its answers come in the order of its commands.  A client that ends
// its side while the table is full leaves the table for a new one; its
// waiting command keeps the connection open until it is answered, and what
// the client sent after it is then served before the connection is closed.
//
// Commands (the first match decides):
//   "hello" (case ignored)          "hello"
//   "getrms"                        the read-out's level as the screen
//                                   shows it, "%2.1f" dBuV
//   contains "setamp" with a colon  the amplification := the integer after
//                                   the first colon; the text after it,
//                                   cut at 149 characters, is echoed
//   "getequimpentnr"                "equipment,serial,sensor serial"
//   "getsensor2"                    "name,serial,compensation"
//   sorts after "setcomp"           "setcomp:<dB>:<day>:<month>:<year>"
//                                   writes the socket-2 sensor's
//                                   compensation: "SetComp OK"; anything
//                                   else that sorts there, or a field out
//                                   of range, "SetComp NOK" at once, nothing
//                                   written; the write runs over the passes
//                                   after its turn comes, one step of the
//                                   memory's work each
//   "load"                          the socket-2 sensor identified again
//                                   when its turn comes; in the pass after
//                                   that amplification 0 and "load OK"
//   anything else                   no reply
#pragma once

#include <cstdint>

constexpr const char* TCP_SERVER_MARKER = "/uboot/qordaserver";
constexpr int TCP_MAX_CLIENTS = 100;
constexpr int TCP_RECEIVE_SIZE = 1023;
constexpr int TCP_REPLY_SIZE = 150;

struct TcpClientRecord {
    int socket;
    char name[256];  // "client#%02d" with the descriptor
    bool waiting;  // a load or setcomp of its own waits in the queue
};

// A load or setcomp waiting for its turn (or under way, the first).
enum class TcpHardwareKind : uint8_t { Load, Setcomp };
struct TcpHardwareCommand {
    TcpHardwareKind kind;
    int socket;  // the client it answers (-1: gone)
    // The client has left the table (it ended its side): the queue holds
    // its connection, serves what it sent after this command and closes it.
    bool left;
    char name[32];  // the client's name, for its closing line
    float setcomp_db;
    uint8_t setcomp_date[3];  // day, month, year
};
// Every client of the table once, and as many that have left it.
constexpr int TCP_QUEUE_SIZE = 2 * TCP_MAX_CLIENTS;

struct TcpServerState {
    int listener = -1;
    int highest = -1;
    uint16_t port = 0;  // the port listened on
    TcpClientRecord clients[TCP_MAX_CLIENTS] = {};
    int client_count = 0;
    int next_client = 0;  // the table index served first in the next pass
    TcpHardwareCommand queue[TCP_QUEUE_SIZE] = {};
    int queue_first = 0;  // the ring's first entry
    int queue_count = 0;
    bool first_started = false;  // the first entry's work has begun
    uint64_t load_identified_us = 0;  // board time at the end of a load's identification
    // The setcomp under way: one step of its sensor-memory work per pass.
    int setcomp_step = 0;  // the next step
    uint64_t setcomp_due_us = 0;  // board time the next step may begin
    bool setcomp_ok = false;  // no step has failed
    uint8_t setcomp_record[17] = {};  // the memory's record as it is to be written
};
extern TcpServerState tcp_server;

void tcp_server_start();
void tcp_server_poll();
void tcp_server_end();

[[nodiscard]] int tcp_open_listener();
void tcp_set_nonblocking(int socket);
[[nodiscard]] int tcp_receive(int socket, char* buffer);
void tcp_send_text(int socket, const char* text);
// Removes the client at index, one of the table (0 .. count - 1).
void tcp_remove_client(int index);
void tcp_handle_command(int socket, const char* text, int length);
void tcp_test_connection();

// Closes everything and forgets the clients (tests and a new start).
void TcpServer_Reset();
