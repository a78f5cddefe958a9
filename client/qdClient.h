// qdClient.h: a client of the comms server. It owns a private message-only window, finds the
// server (through portalSwap.dll's vekHwnd, else by broadcast), attaches, sends requests over the
// window-message link and hands what the server sends back to its IqdClientCallback, after the
// checks of qdCheck. Incoming texts are queued by the window procedure and handled from a message
// the client posts to itself, so no callback runs inside the server's sending call.
//
// Everything runs on the thread that created the client, which must run a message loop (or
// PeekMessage/DispatchMessage) for queued texts to be handled.
#pragma once

#include <deque>
#include <string>

#include "client/IqdClientCallback.h"
#include "client/private_window_class.h"
#include "client/qdCheck.h"
#include "platform/win32/window_messages.h"

// How requests travel: 0 not attached, 1 through orvowm32's linkSend, 2 through orvoif32's
// ordinal 2 (which reaches the server over the same link when the library is there, and this
// client falls back to linkSend itself when it is not).
using LinkMode = int;
inline constexpr LinkMode kLinkModeNone = 0;
inline constexpr LinkMode kLinkModeWindow = 1;
inline constexpr LinkMode kLinkModeInterface = 2;

class qdClient : public qdCheck {
public:
    // Creates the client's window; callback (not owned, may be null) hears every notification.
    // name prefixes every error line ("qdClient"). When the window cannot be made a message box
    // says so, and the client stays usable but never receives.
    qdClient(IqdClientCallback* callback, const std::string& name);
    // Destroys the window (detaching from the server, which calls disconnected) and unregisters
    // its class, so another client may be built at the same address.
    ~qdClient() override;
    qdClient(const qdClient&) = delete;
    qdClient& operator=(const qdClient&) = delete;

    // Finds the server and attaches in mode; true when no server was found (the database limits
    // are then at their defaults). Detaches first when attached.
    bool connect(LinkMode mode);
    // Tells the server the client is going; true when there was no live attachment.
    bool disconnect();

    // Requests. Each returns true when it was refused (a check failed, with its error line, or
    // the text does not fit one link block, with one debug line) and false when it was handed to
    // the link, which sends nothing while not attached. Quotes inside a quoted text are doubled.
    // IW {device} '{text}' {index} {workstation, or this station's when 0}.
    bool infoWrite(int device, int index, const std::string& text, bool flag, int workstation);
    // NS {device} {workstation} '{text}' {this station} {this window} {value}.
    bool sendNetworkString(int workstation, int device, const std::string& text, int value);
    // The 6-byte record, or the 16-byte one when device > 0x7FFF or an index > 0xFFFF.
    bool registerRange(int device, int first, int last, bool flag);
    void unregisterAll();
    bool pollDevice(int device);

    // Asked of the server now; the default when it answers 0. Nothing is stored.
    int queryDatabaseCount();
    int queryMaxDevices();
    int queryMaxSlots();
    int queryMaxSources();
    int queryMaxStringLength();

    // The server's answer to the last request that went over the link (a range registration, a
    // slot write, a network string): 0 when the server refused it (a device it does not have) or
    // did not answer.
    int lastAnswer() const { return m_lastAnswer; }

    HWND window() const { return m_ownWindow; }
    HWND serverWindow() const { return m_serverWindow; }
    LinkMode mode() const { return m_mode; }
    int workstation() const { return m_workstation; }
    int sentCount() const { return m_sentCount; }
    int receivedCount() const { return m_receivedCount; }
    int maxDatabaseIndex() const { return m_maxDatabaseIndex; }
    int databaseCount() const { return m_attachedDatabaseCount; }
    size_t queuedTexts() const { return m_textQueue.size(); }

private:
    static LRESULT windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Sends one request in the current mode; payload is length bytes.
    int send(UINT message, WPARAM wParam, const void* payload, size_t length);
    bool sendText(UINT message, WPARAM wParam, const std::string& text);
    void queueText(std::string text);
    LRESULT queueDatabaseChange(unsigned device, unsigned index, unsigned database, bool wide);
    void drain();
    // Each returns false when the text was rejected, which ends the drain.
    bool handleText(const std::string& text);
    void handleNetworkEvent(const char* text);
    int queryLimit(UINT message, int defaultValue);

    IqdClientCallback* m_callback;
    private_window_class m_windowClass;
    HWND m_ownWindow = nullptr;
    HWND m_serverWindow = nullptr;
    LinkMode m_mode = kLinkModeNone;
    int m_workstation = 0;
    int m_sentCount = 0;
    int m_receivedCount = 0;
    int m_lastAnswer = 0;
    int m_maxDatabaseIndex = 0x7FFFFFFF;
    int m_attachedDatabaseCount = 10;
    std::deque<std::string> m_textQueue;
};
