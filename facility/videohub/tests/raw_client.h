// raw_client.h: a scripted TCP client of the Videohub tests: connects to 127.0.0.1, writes what
// the test says byte for byte and reads until what it waits for has come.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "facility/videohub/videohub_reader.h"

class raw_client final {
public:
    explicit raw_client(uint16_t port) : m_socket(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~raw_client() { ::close(m_socket); }
    raw_client(const raw_client&) = delete;
    raw_client& operator=(const raw_client&) = delete;

    bool connected() const { return m_connected; }
    void write(const std::string& text) {
        ::send(m_socket, text.data(), text.size(), MSG_NOSIGNAL);
    }

    // Reads until the bytes read so far end with ending (or hold it, with anywhere); what was
    // read, taken off. Gives up after ten seconds, a guard against a hang.
    std::string readUntil(const std::string& ending, bool anywhere = false) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (
            !(anywhere ? m_bytes.find(ending) != std::string::npos : m_bytes.ends_with(ending))) {
            if (!readSome(giveUp)) break;
        }
        return std::exchange(m_bytes, {});
    }
    // Reads until the peer closes; true when it did (what it sent is kept in bytes()).
    bool readToEnd() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (readSome(giveUp)) {
        }
        return m_closed;
    }
    // Whether anything comes within ms milliseconds.
    bool quietFor(int ms) {
        pollfd watched{m_socket, POLLIN, 0};
        return poll(&watched, 1, ms) == 0;
    }
    const std::string& bytes() const { return m_bytes; }
    // Called every few milliseconds while the client waits, for a test whose own thread must
    // go on handling the window messages of the peer it waits on.
    std::function<void()> whileWaiting;
    std::size_t reads() const { return m_reads; }

private:
    bool readSome(std::chrono::steady_clock::time_point giveUp) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        pollfd watched{m_socket, POLLIN, 0};
        if (left.count() <= 0) return false;
        if (whileWaiting) {
            whileWaiting();
            if (poll(&watched, 1, 2) <= 0) return readSome(giveUp);
        } else if (poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char buffer[65536];
        const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            m_closed = true;
            return false;
        }
        ++m_reads;
        m_bytes.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int m_socket;
    bool m_connected = false;
    bool m_closed = false;
    std::string m_bytes;
    std::size_t m_reads = 0;
};
