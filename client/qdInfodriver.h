// qdInfodriver.h: a panel component's attachment to the driver of one infodriver (a device whose
// state is a numbered set of text slots). It owns a private message-only window, finds the
// driver's window (through drvLocator.dll's infoHwnd, else by broadcast), reads and writes slots
// over the window-message link, and hands slot changes, "NS" requests for this device and
// workstation and redundancy changes to its IqdInfodriverCallback. Slot changes and NS texts
// are queued by the window procedure and handled from a message it posts to itself.
//
// Everything runs on the thread that created it, which must run a message loop (or
// PeekMessage/DispatchMessage) for queued records to be handled.
#pragma once

#include <deque>
#include <string>

#include "client/IqdInfodriverCallback.h"
#include "client/private_window_class.h"
#include "client/qdCheck.h"
#include "client/qdClient.h"  // for LinkMode
#include "platform/win32/window_messages.h"

class qdInfodriver : public qdCheck {
public:
    // Queue record kinds.
    static constexpr int kSlotChangeRecord = 0x9389;
    static constexpr int kNetworkRecord = 0x938A;
    // The slot buffers of a write and a read.
    static constexpr size_t kSlotBufferBytes = 300;

    // Creates the window; callback (not owned, may be null) hears every notification. name
    // prefixes every error line ("qdInfodriver"). When the window cannot be made a message box
    // says so, and the object stays usable but never receives.
    qdInfodriver(IqdInfodriverCallback* callback, const std::string& name);
    // Destroys the window (detaching, which calls driverDisconnected) and unregisters its class,
    // so another one may be built at the same address.
    ~qdInfodriver() override;
    qdInfodriver(const qdInfodriver&) = delete;
    qdInfodriver& operator=(const qdInfodriver&) = delete;

    // Attaches to the driver of device in mode (every user passes 2; reserved 0). True on
    // failure: no driver answered, or the locator named a window that is gone or does not
    // answer; then no callback is made. Detaches first when attached.
    bool connect(int device, LinkMode mode, int reserved);
    // Tells the driver this client is going; true when there was no live attachment.
    bool disconnect();

    // Writes text to slot index (bit 0x8000 of the word set when flag). True when refused: a
    // failed check (with its error line), or an index above 0x7FFF, which the word cannot carry
    // beside the flag. Sends nothing while not attached.
    bool writeSlot(int index, const std::string& text, bool flag);
    // Reads slot index into text (at most 300 bytes; empty when the driver does not answer).
    // True when refused: a failed check, or an index above 0xFFFF.
    bool readSlot(int index, std::string& text);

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
        int kind;
        int index;
        std::string text;
    };

    static LRESULT windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT queueText(int kind, int index, LPARAM lParam, const char* what);
    void drain();
    // False when the NS text was rejected, which ends the drain.
    bool handleNetworkText(const std::string& text);
    void setRedundancy(int state);
    int queryLimit(UINT message, int defaultValue);

    IqdInfodriverCallback* m_callback;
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
