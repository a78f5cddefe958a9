// network_link_service.h: the stand-in for the network link services of the facility's
// workstations. A status display asks the link service of a workstation for its state with an
// NS request "?=?" on a link device; this service answers for every workstation of the
// configuration with one NS text each for address, peer, port, alt and status, addressed back to
// the requester, from the attributes link_address, link_peer, link_port, link_alt and
// link_status of the workstation's entry in the set "workstations". The link devices are the
// instances of type "network_link". A workstation without any link_ attribute has no service, so
// a request for it stays unanswered.
//
// It is a client of the comms server of its own, speaking the window-message link itself: a
// request carries the requester's window, which a qdClient would take as not its own and drop,
// and an answer must carry that window back, where a qdClient always signs with its own.
// Window thread only; answers go out from a message it posts to itself, never inside the call
// that delivered the request.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/win32/window_messages.h"

class network_link_service final {
public:
    // The state one workstation reports.
    struct link_state {
        std::string address;
        std::string peer;
        std::string port;
        std::string alt;
        std::string status;
    };

    // Reads the configuration (QD_ROOT and QD_SYSTEM), creates the service's window, finds the
    // comms server by broadcast, attaches and registers for slot 4096 of every link device. Create
    // it once the server is running; without a server it answers nothing.
    network_link_service();
    // Detaches from the server and destroys the window.
    ~network_link_service();
    network_link_service(const network_link_service&) = delete;
    network_link_service& operator=(const network_link_service&) = delete;

    bool isAttached() const { return m_serverWindow != nullptr; }
    HWND window() const { return m_window; }
    const std::vector<int>& linkDevices() const { return m_linkDevices; }
    const std::map<int, link_state>& workstations() const { return m_states; }

private:
    struct request {
        int device;
        int workstation;
        std::string fromWorkstation;
        std::string replyWindow;
    };

    // Every message of the service's window (ownedWindowProcedure).
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void readConfiguration();
    void attach();
    // Queues the text when it is a request this service answers; anything else is ignored.
    void take(const char* text);
    void answerQueued();
    void send(UINT message, WPARAM wParam, const std::string& payload);

    std::string m_className;
    HWND m_window = nullptr;
    HWND m_serverWindow = nullptr;
    std::vector<int> m_linkDevices;
    std::map<int, link_state> m_states;
    std::deque<request> m_requests;
};
