// qdRemoteDrive.h: a panel component's attachment to one driver window (an infodriver or a
// router driver, "MXD") as that driver's external controller. It owns a private message-only
// window, finds the driver (through drvLocator.dll or rtrLocator.dll, else by broadcast), sees
// the driver's revertives and the writes other stations send it, decides whether each write goes
// through, and reads slots and sends command texts to the driver over the window-message link.
// What the driver sends is queued by the window procedure and handled from a message it posts to
// itself.
//
// Everything runs on the thread that created it, which must run a message loop (or
// PeekMessage/DispatchMessage) for queued records to be handled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "client/IqdRemoteDriveCallback.h"
#include "client/private_window_class.h"
#include "client/qdCheck.h"
#include "client/qdClient.h"  // for LinkMode
#include "platform/win32/window_messages.h"

class qdRemoteDrive : public qdCheck {
public:
    static constexpr size_t kReadBufferBytes = 512;

    // Creates the window; callback (not owned, may be null) hears every notification. name
    // prefixes every error line ("qdRemoteDrive"). When the window cannot be made a message box
    // says so, and the object stays usable but never receives.
    qdRemoteDrive(IqdRemoteDriveCallback* callback, const std::string& name);
    // Destroys the window unless the driver's going destroyed it already (detaching, which calls
    // controlDisconnected), unregisters its class and frees the queue.
    ~qdRemoteDrive() override;
    qdRemoteDrive(const qdRemoteDrive&) = delete;
    qdRemoteDrive& operator=(const qdRemoteDrive&) = delete;

    // Attaches as controller of device's driver: kind 'I' or 'i' an infodriver, 'R' or 'r' a
    // router driver (any other kind only broadcasts); mode as qdClient's (users pass 2; reserved
    // 0). True on failure: no driver answered, or the locator named a window that is gone or
    // does not answer; then no callback is made. Detaches first when attached.
    bool connect(char kind, int device, LinkMode mode, int reserved);
    // Lets go of the driver; true when there was no live attachment.
    bool disconnect();

    // Asks the driver for index (XCM_READ_SLOT): text is its answer (at most 512 bytes; empty
    // when the driver does not answer), value its atoi. True, with one debug line, for an index
    // above 0xFFFF, which the link's word cannot carry.
    bool readSlot(int index, int& value, std::string& text);
    // Sends IW {device} '{text}' {index} 0, with each quote inside the text doubled. No checks are
    // made; true, with one debug line, when the command does not fit one link block.
    bool sendInfoWrite(int device, int index, const std::string& text);
    // Sends text unchanged; true, with one debug line, when it does not fit one link block.
    bool sendText(const std::string& text);

    HWND window() const { return m_ownWindow; }
    HWND driverWindow() const { return m_driverWindow; }
    LinkMode mode() const { return m_mode; }
    int device() const { return m_device; }
    int workstation() const { return m_workstation; }
    int sentCount() const { return m_sentCount; }
    int receivedCount() const { return m_receivedCount; }
    int redundancy() const { return m_redundancy; }
    size_t queuedRecords() const { return m_queue.size(); }

private:
    struct record {
        UINT kind;  // the driver message that brought it
        WPARAM wParam;
        uint32_t value;
        std::string text;
    };

    static LRESULT windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT queueRecord(UINT message, WPARAM wParam, LPARAM lParam);
    void drain();
    void handleRecord(const record& next);
    void setRedundancy(int state);
    void driverGone();

    IqdRemoteDriveCallback* m_callback;
    private_window_class m_windowClass;
    HWND m_ownWindow = nullptr;
    HWND m_driverWindow = nullptr;
    LinkMode m_mode = kLinkModeNone;
    int m_device = 0;
    int m_workstation = 0;
    int m_sentCount = 0;
    int m_receivedCount = 0;
    int m_redundancy = 0;
    std::deque<record> m_queue;
};
