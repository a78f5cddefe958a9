// fake_vek_server.h: a comms server for component tests, in the test's own process. It is the
// top-level window the clients find by broadcast: it answers the find messages and the limit
// queries from its table, records every plain message and every link request a client sends,
// and sends texts to a client as the real server sends its revertive and network texts.
// Window thread only; the test pumps the clients' posted messages with pumpPendingMessages()
// (testing/pump_messages.h).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win32/window_messages.h"

class fake_vek_server final {
public:
    struct plain_message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct link_request {
        UINT message;
        WPARAM word;
        std::string block;  // the bytes that arrived, up to the first zero for a text
    };

    fake_vek_server();
    ~fake_vek_server();
    fake_vek_server(const fake_vek_server&) = delete;
    fake_vek_server& operator=(const fake_vek_server&) = delete;

    HWND window() const { return m_window; }
    // The window of the last client that attached (VEKM_CLIENT_STATE or VEKM_ATTACH_IF); null
    // before any did.
    HWND lastClient() const { return m_lastClient; }
    // Sends text to client over the link as a revertive text; the client's answer.
    int sendText(HWND client, const std::string& text);

    // Answers of the limit queries by message number; an unknown query answers 0.
    std::map<UINT, LRESULT> limits;
    std::vector<plain_message> plain;
    std::vector<link_request> linked;

private:
    static LRESULT procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_window = nullptr;
    HWND m_lastClient = nullptr;
};
