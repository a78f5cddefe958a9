// videohub_server.h: shows router device of a facility as a Videohub (orvo-host --videohub), so
// Videohub panels and apps drive our facility. Input labels are the device's source names
// (database 0), output labels its destination names (database 1); locks are the slots of its
// lock infodriver (instance <router>_lock), a lock of a connection of ours O to it and L to the
// rest, a panel's L to all. Every change of the facility goes to every connection. The TCP side
// runs on a thread of its own and hands each block to the host thread through a window of that
// thread; everything else, the facility included, is the host thread's.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "facility/devices/facility.h"
#include "facility/videohub/videohub_connections.h"
#include "facility/videohub/videohub_hub.h"
#include "platform/win32/window_messages.h"

// A router of the facility shown as a Videohub on address:port, as orvo-host's and
// orvo-facility's --videohub DEVICE=ADDRESS:PORT says.
struct videohub_exposure {
    int device = 0;
    std::string address;
    uint16_t port = 0;
};
// DEVICE=ADDRESS:PORT of --videohub (a device number from 1 and a numeric address); why not,
// naming the option.
result<videohub_exposure> parseVideohubExposure(std::string_view text);

class videohub_server final : public facility_listener {
public:
    // Host thread. device must be a router of devices, which outlives the server.
    videohub_server(facility& devices, int device);
    ~videohub_server() override;
    videohub_server(const videohub_server&) = delete;
    videohub_server& operator=(const videohub_server&) = delete;

    // Serves on address:port (0: any free one); the port, or why it cannot.
    result<uint16_t> listen(const std::string& address, uint16_t port);

    void revertive(int device, int index, int info, const std::string& text) override;
    void databaseChanged(int device, int database, int index, const std::string& text) override;

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct event {
        enum class what { opened, block, closed } kind;
        int connection;
        videohub_block block;
    };
    // Connections' thread: queues the event and wakes the host thread.
    void hand(event next);
    void take(const event& next);
    void answer(int connection, const videohub_block& block);
    void sendAll(const std::string& text);
    void sendLocks(const std::vector<int>& outputs);

    facility& m_devices;
    int m_device;
    int m_lockDevice = 0;
    videohub_hub m_hub;
    std::set<int> m_open;
    // The connection whose O a lock slot's next "locked" answers.
    std::map<int, int> m_askedLocks;
    HWND m_window = nullptr;
    std::mutex m_mutex;
    std::deque<event> m_inbox;
    std::optional<videohub_connections> m_link;
};

// Why not, when an exposure names no router of devices: a mistake in what was asked.
result<void> exposesRouters(const facility& devices,
                            const std::vector<videohub_exposure>& exposures);
// A listening server for each exposure on devices, each said in one line ("router N is a Videohub
// on ADDRESS:PORT", the port the server took); why not, naming the exposure that cannot listen.
// Every exposure must name a router (exposesRouters).
result<std::vector<std::unique_ptr<videohub_server>>> serveVideohubs(
    facility& devices, const std::vector<videohub_exposure>& exposures,
    const std::function<void(const std::string& line)>& say);
