/*
 * Finds the port a started program printed, connects to it on loopback and reads what it sends
 * back. tcp_listening_port polls the output file, its result goes to tcp_connect_loopback, and the
 * two readers work on the socket that gives. None of the readers closes the socket, so that stays
 * with the caller.
 */
#include "support/tcp_client.h"

#include "support/instrument_run.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

int tcp_listening_port(const std::string& out_path)
{
    const std::string mark = "qordaapp listening on port ";
    for (int i = 0; i < 500; ++i) {
        const std::string out = read_file(out_path);
        size_t at = out.find(mark);
        // The text after the number must be there too, since the file may be read while the line
        // is half written: the "50" of 5025 would otherwise pass for a port.
        if (at != std::string::npos && out.find(". socket:", at) != std::string::npos)
            return atoi(out.c_str() + at + mark.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

int tcp_connect_loopback(int port, bool nonblocking)
{
    int s = socket(AF_INET, SOCK_STREAM | (nonblocking ? SOCK_NONBLOCK : 0), 0);
    if (s < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 && !(nonblocking && errno == EINPROGRESS)) {
        close(s);
        return -1;
    }
    return s;
}

std::string tcp_read_reply(int socket, int timeout_ms)
{
    pollfd p{socket, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0)
        return "";
    char buf[1024];
    ssize_t n = recv(socket, buf, sizeof buf, MSG_DONTWAIT);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string tcp_read_until_closed(int socket, int timeout_ms)
{
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{socket, POLLIN, 0};
        // Waits in slices of 10 ms, so that a silent peer still lets the loop look at the
        // deadline.
        if (poll(&p, 1, 10) <= 0)
            continue;
        char buf[1024];
        ssize_t n = recv(socket, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}
