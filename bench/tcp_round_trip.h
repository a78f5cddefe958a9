// tcp_round_trip.h: the floor a take through a hub on loopback stands on, measured in the same
// run: a raw TCP round trip of one small block to an echoing thread over 127.0.0.1, with
// TCP_NODELAY as the Videohub connections have it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

// The mean of rounds round trips of a block of bytes bytes, in microseconds; a negative value
// when the loopback cannot be used.
inline double tcpRoundTripMicros(int rounds, std::size_t bytes = 32) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        ::close(listener);
        return -1;
    }
    const int server = accept(listener, nullptr, nullptr);
    const int on = 1;
    for (const int each : {client, server}) {
        setsockopt(each, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    const auto exactly = [](int socket, char* data, std::size_t size, bool reading) {
        for (std::size_t done = 0; done < size;) {
            const ssize_t moved = reading ? ::recv(socket, data + done, size - done, 0)
                                          : ::send(socket, data + done, size - done, MSG_NOSIGNAL);
            if (moved <= 0) return false;
            done += static_cast<std::size_t>(moved);
        }
        return true;
    };
    std::thread echo([&] {
        std::string block(bytes, 'e');
        while (exactly(server, block.data(), bytes, true) &&
               exactly(server, block.data(), bytes, false)) {
        }
    });
    std::string block(bytes, 'r');
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    for (int n = 0; n < rounds && ok; ++n) {
        ok = exactly(client, block.data(), bytes, false) &&
             exactly(client, block.data(), bytes, true);
    }
    const auto end = std::chrono::steady_clock::now();
    ::shutdown(client, SHUT_RDWR);
    echo.join();
    for (const int each : {client, server, listener}) ::close(each);
    if (!ok) return -1;
    return std::chrono::duration<double, std::micro>(end - start).count() / rounds;
}
