// vek_server.h: the comms server ("VEK") stand-in. It owns the top-level window of class
// "vekServerWindow" (title "VEK") that the client libraries find by broadcast or through the
// portalSwap stand-in, and answers their messages over a facility: attach and detach, the limit
// queries, range registrations, slot writes, network strings and polls. Every client hears the
// slots and crosspoints it registered as revertive texts, and so does the panel host's page,
// since both are listeners of the one facility. orvo-host runs one on its thread.
//
// What it sends to a client (each a link text, VEKM_REVERTIVE_TEXT_1, quotes inside doubled):
//   IR {device} {index} 0 '{text}'      a registered slot now holds text
//   RR {device} {destination} {source}  a registered destination of a router now carries source
//   DC {device} {index} {database}      an entry of a name database of a registered device
//   NS {device} {ws} '{text}' {from ws} {window} {value}   a network string for a device it
//                                       registered, or addressed to its window
// and VEKM_SERVER_GONE to every attached client when it goes.
//
// Range registrations (VEKM_REGISTER_RANGE with its 6-byte record, VEKM_REGISTER_RANGE_WIDE with
// its 16-byte one) cover the slots of the range, and on a device with destinations (a router or a
// packager) its crosspoints too. The flag adds the range to the client's earlier ones on that
// device; without it the range replaces them. The flag bit of VEKM_INFO_WRITE changes nothing:
// every write is made, and the device named in the text is the one written.
//
// Everything a client sends is outside input: a message, record or text that is not right is
// dropped with one debug line beginning "vek_server: ", and answered 0. Texts and records are
// read only from link blocks (WM_COPYDATA), never from a pointer in a plain message.
// Single-threaded: the thread that owns the windows calls everything.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "facility/devices/facility.h"
#include "platform/win32/window_messages.h"

// The answers to the limit queries; 0 is a valid setting that means "no value" (the client then
// uses its own default).
struct vek_limits {
    int maxDatabaseIndex = 0x7FFFFFFF;
    int databaseCount = 10;
    int maxDevices = 0x7FFFFFFF;
    int maxSlots = 0x7FFFFFFF;
    int maxSources = 0x7FFFFFFF;
    int maxStringLength = 256;
};

// The limits of section [Limits] of the ini file at path (a Windows-form or POSIX path), keys
// MaxDatabaseIndex, DatabaseCount, MaxDevices, MaxSlots, MaxSources and MaxString; a missing file
// or key keeps the default above.
vek_limits readVekLimits(const std::string& path);

class vek_server final {
public:
    static constexpr const char* kWindowClass = "vekServerWindow";
    static constexpr const char* kWindowTitle = "VEK";

    // Creates the server window on this thread. devices must outlive the server. When the
    // window cannot be made, window() is null, with one debug line, and nothing is served.
    explicit vek_server(facility& devices, vek_limits limits = {});
    // Sends VEKM_SERVER_GONE to every attached client, then the window goes.
    ~vek_server();
    vek_server(const vek_server&) = delete;
    vek_server& operator=(const vek_server&) = delete;

    HWND window() const { return m_window; }
    // The clients attached now.
    size_t clientCount() const;

private:
    class client;
    class scope;

    // Every message of the server's window (ownedWindowProcedure).
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT copyData(WPARAM wParam, LPARAM lParam);

    void attach(WPARAM clientWindow, int mode);
    void detach(WPARAM clientWindow);
    client* findClient(WPARAM clientWindow);
    LRESULT registerRange(WPARAM clientWindow, LPARAM block, bool wide);
    LRESULT infoWrite(LPARAM block);
    LRESULT networkString(LPARAM block);
    void pollDevice(int device);
    // A text or record that a link block carries; null, with one debug line, for anything else.
    const char* linkBlock(const char* request, LPARAM block, size_t needed);
    // Sends a text to one client; a client whose window is gone is forgotten.
    void sendText(client& to, const std::string& text);
    // Ends the client's registrations now; its record goes once no call is running.
    void retire(uint16_t key);

    facility& m_devices;
    vek_limits m_limits;
    HWND m_window = nullptr;
    // By the low 16 bits of the client's window, which is all the link carries of it.
    std::map<uint16_t, std::unique_ptr<client>> m_clients;
    std::vector<std::unique_ptr<client>> m_retired;
    int m_depth = 0;
};
