// desktop_bus_frame.h: the frames the desktop bus carries, between its server and the processes
// joined to it, and between two joined processes on the channel the server made for them. Every
// frame has the same fields, so one decoder reads them all; what a field means depends on the
// type. The decoder is where bytes from another process enter, so it checks every length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

enum class bus_frame_type : uint8_t {
    // member to server
    hello = 1,           // member: the process id
    createWindow = 2,    // request, flags (kTopLevel), text (class), title
    destroyWindow = 3,   // window
    lookupWindow = 4,    // request; window, or 0 for the first top-level window of class text
                         // (and title, with kHasTitle)
    channelRequest = 5,  // request, member: the member to reach
    // server to member
    welcome = 10,        // member: the new member's id
    windowCreated = 11,  // request, window (0: none free, or with kOverQuota none more for
                         // this member)
    windowAdded = 12,    // window, member (its owner), flags, text, title
    windowRemoved = 13,  // window
    windowFound = 14,    // request, then as windowAdded; window 0 when none
    channel = 15,        // request (0 for the member reached), member: the other end; the socket
                         // travels beside the frame, and kHasSocket says one does
    memberGone = 16,     // member
    // member to member
    send = 20,   // request, member (the sender), window, message, wParam, lParam; with kCopyData,
                 // wParam is the sender's window, lParam dwData and data the block
    reply = 21,  // request, lParam: the result
    post = 22,   // window, message, wParam, lParam
};

struct bus_frame {
    static constexpr uint32_t kTopLevel = 1;
    static constexpr uint32_t kHasTitle = 2;
    static constexpr uint32_t kHasSocket = 4;
    static constexpr uint32_t kCopyData = 8;
    static constexpr uint32_t kOverQuota = 16;

    bus_frame_type type = bus_frame_type::hello;
    uint32_t request = 0;
    uint32_t member = 0;
    uint32_t window = 0;
    uint32_t flags = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    std::string text;
    std::string title;
    std::string data;
};

// Limits that keep one peer from making another hold more than it should.
inline constexpr std::size_t kMaxBusNameLength = 256;
inline constexpr std::size_t kMaxBusDataLength = 1 << 20;
// The bytes of unfinished frames that the server holds for all its members together, and a member
// for all its peers: eight frames of the largest size arriving at once. Without it, every peer
// that starts a large frame and never ends it makes the process hold another megabyte.
inline constexpr std::size_t kMaxBusUnfinishedBytes = 8 * kMaxBusDataLength;

// The frame as bytes; fields over their limits are cut to them.
std::string encodeBusFrame(const bus_frame& frame);

// Reads frames out of the bytes of one stream as they arrive. Not thread-safe.
class bus_frame_decoder final {
public:
    enum class result { frame, needMore, malformed };

    void append(std::string_view bytes);
    // Takes the next whole frame. After malformed, the stream can no longer be trusted: the
    // caller drops its peer, and every later call answers malformed again.
    result next(bus_frame& frame);
    // The bytes appended and not yet taken as frames: what the stream makes us hold.
    std::size_t heldBytes() const { return m_buffer.size() - m_start; }

private:
    std::string m_buffer;
    std::size_t m_start = 0;
    bool m_isBroken = false;
};
