// driver_window.h: the driver stand-ins. A driver window is the top-level window of the driver of
// one device of a facility: an infodriver (the slots of its device) or a router driver ("MXD",
// the crosspoints of its device). Panel components reach it with the client classes qdInfodriver
// and qdRemoteDrive, found through the locator libraries (driver_window_names.h) or by broadcast;
// orvo-host runs one per device of its facility (facility_drivers).
//
// What an infodriver's window answers (protocol/driver_messages.h has the numbers):
//   DRVM_ATTACH, DRVM_ATTACH_IF   for its own device only (lParam): sends DRVM_DRIVER_IS to the
//                                 client (wParam, its low 16 bits) during the call; answers 1
//   DRVM_DETACH                   the clients whose windows have gone are forgotten once the
//                                 current work is done (the message does not say which client)
//   DRVM_WRITE_SLOT (link)        the slot wParam & 0x7FFF gets the text of the 300-byte block;
//                                 a station's write, so a controller may hold it
//   DRVM_READ_SLOT (link)         the slot's text into the reply block (at most 299 bytes)
//   VEKM_GET_MAX_DEVICES, _SLOTS, _SOURCES, VEKM_GET_DB_COUNT   the driver's limits
// and sends every attached client DRVM_SLOT_CHANGED (wParam index, the text over the link) when
// a slot of its device changes from anywhere, DRVM_GO_TXRX or DRVM_GO_RXONLY when it is switched
// over, and VEKM_SERVER_GONE when it goes.
//
// Both kinds answer an external controller (one at a time):
//   XCM_ATTACH, XCM_ATTACH_IF     for its own device only: sends XCM_DRIVER_IS; answers 1; a
//                                 second controller is refused (0) while the first one lives
//   XCM_DETACH                    the controller is let go
//   DRVM_GET_REDUNDANCY           1 receive only, 2 transmit and receive
//   XCM_READ_SLOT (link)          into the 512-byte reply block: an infodriver's slot text, a
//                                 router's source routed to destination wParam, in decimal
//   XCM_SEND_TEXT (link)          a command text, applied at once (never held):
//                                 infodriver  IW {device} '{text}' {index} {workstation}
//                                 router      RC {device} {source} {destination}
//                                 with a doubled quote inside a quoted value read as one quote;
//                                 {device} must be the driver's own
// and sends the controller XCM_INFO_REVERTIVE (wParam device, text "{index},{text}") for every
// slot change, XCM_ROUTE_REVERTIVE_A (lParam destination | source << 16) for every crosspoint,
// and, while it is attached, every station's write to the device's slots as XCM_COMMAND
// ("IW {device} '{text}' {index} {workstation}", a quote inside doubled) instead of applying it;
// the controller lets it through with XCM_SEND_TEXT or swallows it. A controller
// whose window has gone is let go, and the write it would have been handed is applied; a write
// too long to hand over whole is dropped. Routes made by stations are not held.
//
// Everything a client sends is outside input: blocks not carried by the link, blocks without a
// terminated text, bad indexes, commands that do not parse or name another device, and link
// messages that are no request are dropped with one debug line beginning "driver_window: " and
// answered 0. A client whose window goes away is forgotten when a send to it fails.
// Single-threaded: the thread that owns the windows calls everything.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "facility/devices/facility.h"
#include "platform/win32/window_messages.h"

enum class driver_kind { infodriver, router };

// The answers to the limit queries, by default those of the comms server's defaults.
struct driver_limits {
    int maxDevices = 0x7FFFFFFF;
    int maxSlots = 0x7FFFFFFF;
    int maxSources = 0x7FFFFFFF;
    int databaseCount = 10;
};

class driver_window final : private facility_listener, private facility_controller {
public:
    // Creates the driver's top-level window on this thread (class and title of
    // driver_window_names.h) and starts listening to the device. devices must outlive the
    // driver. When the window cannot be made, window() is null, with one debug line.
    // workstation is the number this driver puts in the commands it hands to a controller.
    driver_window(facility& devices, driver_kind kind, int device, int workstation,
                  driver_limits limits = {});
    // Sends VEKM_SERVER_GONE to every attached client and controller, lets go of the device,
    // then the window goes.
    ~driver_window() override;
    driver_window(const driver_window&) = delete;
    driver_window& operator=(const driver_window&) = delete;

    HWND window() const { return m_window; }
    driver_kind kind() const { return m_kind; }
    int device() const { return m_device; }

    // 1 receive only, 2 transmit and receive (the start).
    int redundancy() const { return m_redundancy; }
    // Switches the driver over to state (1 or 2; anything else is ignored): when it changes,
    // every attached client and the controller hear DRVM_GO_RXONLY or DRVM_GO_TXRX.
    void setRedundancy(int state);

    size_t clientCount() const { return m_clients.size(); }
    bool hasController() const { return m_controller != nullptr; }

private:
    // Every message of the driver's window (ownedWindowProcedure).
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT copyData(WPARAM wParam, LPARAM lParam);

    LRESULT attachClient(WPARAM clientWindow);
    void pruneClients();
    LRESULT attachController(WPARAM controllerWindow);
    void releaseController();
    LRESULT writeSlot(WPARAM wParam, LPARAM block);
    LRESULT readSlot(WPARAM wParam, LPARAM block, size_t capacity, const char* request);
    LRESULT sendText(LPARAM block);

    // Sends text over the link; false when target has gone meanwhile (or before).
    bool sendLinkText(HWND target, UINT message, WPARAM word, const std::string& text);
    // Sends a plain message to every client and the controller, forgetting those gone.
    void tellEveryone(UINT message);

    void revertive(int device, int index, int info, const std::string& text) override;
    void databaseChanged(int, int, int, const std::string&) override {}
    void heldWrite(int device, int index, const std::string& text) override;

    facility& m_devices;
    driver_kind m_kind;
    int m_device;
    int m_workstation;
    driver_limits m_limits;
    HWND m_window = nullptr;
    int m_redundancy = 2;
    // By the low 16 bits of the client's window, which is all an attach carries of it.
    std::map<uint16_t, HWND> m_clients;
    HWND m_controller = nullptr;
};
