// fake_vek_server.h: a comms server for the clients' and components' tests, in the test's own
// process. It is the top-level window the clients find (by class, or by broadcast): it answers
// the ping, the find messages and the limit queries from its table, records every plain message,
// every link request and every reply a client sends, and sends texts to a client as the real
// server sends its revertive and network texts.
// Window thread only; the test pumps the clients' posted messages with pumpPendingMessages()
// (testing/pump_messages.h).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32/window_messages.h"
#include "protocol/vek_messages.h"

class fake_vek_server final {
public:
    struct plain_message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool operator==(const plain_message&) const = default;
    };
    struct link_request {
        UINT message;
        WPARAM word;
        HWND sender;        // the window the WM_COPYDATA named, as it came
        std::string block;  // the bytes that arrived, up to the first zero for a text
        std::string bytes;  // every byte that arrived (a whole block for a text)
    };

    fake_vek_server();
    ~fake_vek_server();
    fake_vek_server(const fake_vek_server&) = delete;
    fake_vek_server& operator=(const fake_vek_server&) = delete;

    HWND window() const { return m_window; }
    // The window of the last client that attached (VEKM_CLIENT_STATE or VEKM_ATTACH_IF); null
    // before any did.
    HWND lastClient() const { return m_lastClient; }
    // Sends text to client over the link (a block, zero-filled) as message, a revertive text by
    // default; the client's answer.
    int sendText(HWND client, const std::string& text);
    int sendText(HWND client, UINT message, const std::string& text, WPARAM word = 0);
    // A raw WM_COPYDATA of exactly these bytes (a short or unterminated record).
    int sendBytes(HWND client, UINT message, const std::string& bytes);

    // Answers of the limit queries by message number; an unknown query answers 0.
    std::map<UINT, LRESULT> limits;
    LRESULT pingAnswer = kPingAnswer;
    bool answersFind = true;     // VEKM_FIND_SERVER
    bool answersFindAlt = true;  // VEKM_FIND_SERVER_ALT
    // Where an NS request (VEKM_NETWORK_STRING) goes on to, as the real server hands it to the
    // device's infodriver, answering what that window answers; null: it is only recorded.
    HWND networkTarget = nullptr;
    std::vector<plain_message> plain;
    std::vector<link_request> linked;
    std::vector<WPARAM> replies;  // the word of every VEKM_REPLY that reached the server

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    HWND m_lastClient = nullptr;
    HWND m_sender = nullptr;
};
