// tcp_client.h: a client of the instrument's command server on loopback,
// for the tests that run the whole program with "-server".
#pragma once

#include <string>

// The port the program printed once it listens, read from its standard
// output (0: not within 5 s).
int tcp_listening_port(const std::string& out_path);
// A socket connected to the port on loopback (-1 on failure); with
// nonblocking the connection may still be under way on return.
int tcp_connect_loopback(int port, bool nonblocking = false);
// What arrives on the socket within timeout_ms of the first byte's wait
// ("" when nothing does, or the peer closes first).
std::string tcp_read_reply(int socket, int timeout_ms);
// Everything that arrives on the socket until the peer closes it, or
// timeout_ms in all have passed.
std::string tcp_read_until_closed(int socket, int timeout_ms);
