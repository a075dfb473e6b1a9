// tcpserver.h: the plain-text command server for the production PC.
//
// Off unless the program was started with "-server" or the marker file
// "/uboot/qordaserver" exists.  It listens where the board says
// (board_server_address: every local address and port 3499 on the
// instrument) and is served from the main loop: each pass accepts at most
// one connection, or answers the clients that have sent something in
// turn, one received block each, the turn going on in the next pass where
// this one's share (2 ms) is used up.  There is no framing: one received
// block is one command, the reply is bare text.  A client that has ended
// its side is answered what it sent before it is closed.
// There is no authentication either: whoever reaches the port can set the
// amplification and rewrite the compensation of the sensor on socket 2.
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
//                                   of range, "SetComp NOK", nothing written;
//                                   the write runs over the passes that
//                                   follow, one step of the memory's work
//                                   each, no other client served until
//                                   it answers
//   "load"                          the socket-2 sensor identified again;
//                                   in the next pass amplification 0 and
//                                   "load OK"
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
};

struct TcpServerState {
    int listener = -1;
    int highest = -1;
    uint16_t port = 0;  // the port listened on
    TcpClientRecord clients[TCP_MAX_CLIENTS] = {};
    int client_count = 0;
    int next_client = 0;  // the table index served first in the next pass
    bool load_pending = false;  // a "load" identified the sensor; its end comes next pass
    int load_socket = -1;  // the client it answers (-1: gone)
    uint64_t load_identified_us = 0;  // board time at the end of its identification
    // A "setcomp" under way: one step of its sensor-memory work per pass,
    // the clients waiting until it has answered.
    bool setcomp_pending = false;
    int setcomp_socket = -1;  // the client it answers (-1: gone)
    int setcomp_step = 0;  // the next step
    uint64_t setcomp_due_us = 0;  // board time the next step may begin
    bool setcomp_ok = false;  // no step has failed
    float setcomp_db = 0.0f;
    uint8_t setcomp_date[3] = {};  // day, month, year
    uint8_t setcomp_record[17] = {};  // the memory's record as it is to be written
};
extern TcpServerState tcp_server;

void tcp_server_start();
void tcp_server_poll();
void tcp_server_end();

int tcp_open_listener();
void tcp_set_nonblocking(int socket);
int tcp_receive(int socket, char* buffer);
void tcp_send_text(int socket, const char* text);
void tcp_remove_client(int index);
void tcp_handle_command(int socket, const char* text, int length);
void tcp_test_connection();

// Closes everything and forgets the clients (tests and a new start).
void TcpServer_Reset();
