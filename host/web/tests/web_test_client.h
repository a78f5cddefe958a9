// web_test_client.h: what the page's server tests use to talk to it: one HTTP exchange over a
// plain socket, and a WebSocket client (Boost.Beast, blocking) that says what the page would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

// Sends request as it is to 127.0.0.1:port and returns everything the server answers until it
// closes the connection or a second passes.
inline std::string exchange(unsigned short port, std::string_view request) {
    namespace net = boost::asio;
    net::io_context io;
    net::ip::tcp::socket socket(io);
    socket.connect({net::ip::make_address("127.0.0.1"), port});
    net::write(socket, net::buffer(request));
    boost::system::error_code ignored;
    socket.shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    const timeval oneSecond{1, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &oneSecond, sizeof oneSecond);
    std::string answer;
    char buffer[4096];
    while (true) {
        boost::system::error_code failure;
        const size_t got = socket.read_some(net::buffer(buffer), failure);
        answer.append(buffer, got);
        if (failure) break;
    }
    return answer;
}

// A page's WebSocket: opened with the token and the server's own Origin.
class web_test_client final {
public:
    // cookie: a Cookie header value to show (a session), or empty for none.
    web_test_client(unsigned short port, const std::string& token, const std::string& cookie = "")
        : m_socket(m_io) {
        namespace net = boost::asio;
        namespace websocket = boost::beast::websocket;
        const std::string host = "127.0.0.1:" + std::to_string(port);
        m_socket.next_layer().connect({net::ip::make_address("127.0.0.1"), port});
        m_socket.set_option(
            websocket::stream_base::decorator([host, cookie](websocket::request_type& r) {
                r.set(boost::beast::http::field::origin, "http://" + host);
                if (!cookie.empty()) r.set(boost::beast::http::field::cookie, cookie);
            }));
        m_socket.handshake(host, "/ws?token=" + token);
        m_socket.read_message_max(64 << 20);
        // A read that waits longer fails the test rather than hanging it.
        const timeval tenSeconds{10, 0};
        setsockopt(m_socket.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tenSeconds,
                   sizeof tenSeconds);
    }

    void send(const std::string& text) {
        m_socket.text(true);
        m_socket.write(boost::asio::buffer(text));
    }

    // Sends every text as a frame of its own, all in one write, as a page in a hurry would.
    // Each text is under 64 KiB.
    void sendAll(const std::vector<std::string>& texts) {
        std::string frames;
        for (const std::string& text : texts) {
            frames += '\x81';  // a whole text frame
            if (text.size() < 126) {
                frames += static_cast<char>(0x80 | text.size());
            } else {
                frames += static_cast<char>(0x80 | 126);
                frames += static_cast<char>(text.size() >> 8);
                frames += static_cast<char>(text.size() & 0xff);
            }
            // A client masks every frame; a zero mask leaves the text as it is.
            frames.append(4, '\0');
            frames += text;
        }
        boost::asio::write(m_socket.next_layer(), boost::asio::buffer(frames));
    }

    // The next message, blocking.
    std::string read() {
        boost::beast::flat_buffer buffer;
        m_socket.read(buffer);
        return boost::beast::buffers_to_string(buffer.data());
    }

    // Reads until a message contains text; returns it.
    std::string readUntil(std::string_view text) {
        while (true) {
            std::string message = read();
            if (message.find(text) != std::string::npos) return message;
        }
    }

    void close() { m_socket.close(boost::beast::websocket::close_code::normal); }

private:
    boost::asio::io_context m_io;
    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> m_socket;
};
