// videohub_device.h: a router of the facility whose owner is a real Videohub (an instance of type
// "videohub" with the hub's host and port, docs/videohub.md). It is the device_link of the router
// and of its lock infodriver (<instance>_lock): a take, a lock and a rename go to the hub as
// blocks, and the facility changes only from the hub's own blocks, never from the request. Both
// devices are out of sync (no revertives, no poll answers) from each connect until the hub's dump
// is in, while the hub says its device is away, and while no connection is up. Routes asked in one
// turn of the host thread go as one routing block. The connection runs on a thread of its own
// (videohub_client.h) and hands each block to the host thread through a window of that thread;
// everything else, the facility included, is the host thread's.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "facility/devices/facility.h"
#include "facility/videohub/videohub_client.h"
#include "platform/win32/window_messages.h"

class videohub_device final : public device_link {
public:
    // Host thread. device must be a router of devices, and lockDevice (0: none) an infodriver,
    // both outliving it. Links both, forgets what the configuration started them on and holds
    // them out of sync until the hub's dump; nothing connects before start.
    videohub_device(facility& devices, int device, int lockDevice, std::string host, uint16_t port,
                    videohub_client_settings settings = {});
    // Closes the connection and unlinks the devices; they keep what they hold.
    ~videohub_device() override;
    videohub_device(const videohub_device&) = delete;
    videohub_device& operator=(const videohub_device&) = delete;

    // Connects, and connects again after every loss for as long as the device lives.
    void start();

    // A destination on source 0 has no Videohub form (an output always carries an input), so
    // it is not sent; like any number beyond what the hub has, with one debug line.
    void route(int device, int source, int destination, const route_origin& origin) override;
    // A lock slot: "1" (any locked text) asks for O, "0" for U of our own lock and F of another
    // client's, which only an operator's unlock asks for; a lock on another's is refused.
    void changeSlot(int device, int index, const std::string& text) override;
    void rename(int device, int database, int index, const std::string& name) override;

    // One block of the hub's, as the connection hands it on; what does not fit the device is
    // passed over. Public for the fuzz target and the benchmark, which feed it without a hub.
    void take(const videohub_block& block);
    bool connected() const { return m_connected; }

    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct event {
        enum class what { connected, block, refused, down } kind;
        videohub_block block;
        std::string text;
    };
    // The client's thread: queues the event and wakes the host thread.
    void hand(event next);
    void takeEvent(const event& next);
    void takeDeviceBlock(const videohub_block& block);
    void takeLabels(int database, const videohub_block& block);
    void takeRoutes(const videohub_block& block);
    void takeLocks(const videohub_block& block);
    // In sync once the hub's device is there and every destination's route (and lock) is in.
    void checkSync();
    void setSync(bool inSync);
    // The next turn of the host thread sends what was asked in this one.
    void schedule();
    void flush();
    int fitInputs() const;
    int fitOutputs() const;
    std::string name() const;

    facility& m_devices;
    const int m_device;
    const int m_lockDevice;
    const std::string m_host;
    const uint16_t m_port;
    const videohub_client_settings m_settings;
    bool m_connected = false;
    bool m_saidDown = false;  // the loss was said once; each failed connect after it is not
    bool m_present = false;
    bool m_preludeEnded = false;
    bool m_inSync = false;
    // The hub's sizes, once its device block said them.
    std::optional<int> m_hubInputs;
    std::optional<int> m_hubOutputs;
    std::string m_saidSizes;
    std::set<int> m_routesHeard;
    std::set<int> m_locksHeard;
    // Each output's lock as the hub shows it to us: 'O', 'L' or 'U'.
    std::vector<char> m_locks;
    // What this turn asked, 0-based, the last ask of a port winning.
    std::map<int, int> m_pendingRoutes;
    std::map<int, char> m_pendingLocks;
    std::map<int, std::string> m_pendingInputLabels;
    std::map<int, std::string> m_pendingOutputLabels;
    bool m_flushPosted = false;
    HWND m_window = nullptr;
    std::mutex m_mutex;
    std::deque<event> m_inbox;
    std::unique_ptr<videohub_client> m_client;
};

// Every router of devices whose instance type is "videohub" (in any case), each a started
// device on the host and port of its first such instance (port 9990 when none is given), its lock
// infodriver the instance's "<name>_lock". An instance that is no router or has no host or a bad
// port gives one debug line and no device. Host thread.
std::vector<std::unique_ptr<videohub_device>> startVideohubDevices(
    facility& devices, const videohub_client_settings& settings = {});

// The lock infodriver of the router's first instance, <instance>_lock, as the panels find it;
// 0 when there is none.
int videohubLockDevice(const facility& devices, int device);
// A lock slot holding anything but "0" or blanks locks the destination, as the panels read it.
bool isLockedSlot(const std::string& slot);
