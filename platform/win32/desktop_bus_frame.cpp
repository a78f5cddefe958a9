#include "platform/win32/desktop_bus_frame.h"

#include <cstring>

namespace {

// Body: type, request, member, window, flags, message, wParam, lParam, then text and title
// (16-bit lengths) and data (32-bit length), each followed by its bytes. Little-endian.
constexpr std::size_t kFixedBody = 1 + 5 * 4 + 2 * 8;
constexpr std::size_t kMaxBody = kFixedBody + 2 * (2 + kMaxBusNameLength) + 4 + kMaxBusDataLength;

void putInteger(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t getInteger(const char* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    }
    return value;
}

bool isKnownType(uint8_t type) {
    switch (static_cast<bus_frame_type>(type)) {
        case bus_frame_type::hello:
        case bus_frame_type::createWindow:
        case bus_frame_type::destroyWindow:
        case bus_frame_type::lookupWindow:
        case bus_frame_type::channelRequest:
        case bus_frame_type::welcome:
        case bus_frame_type::windowCreated:
        case bus_frame_type::windowAdded:
        case bus_frame_type::windowRemoved:
        case bus_frame_type::windowFound:
        case bus_frame_type::channel:
        case bus_frame_type::memberGone:
        case bus_frame_type::send:
        case bus_frame_type::reply:
        case bus_frame_type::post:
            return true;
    }
    return false;
}

// Reads one length-prefixed field of at most limit bytes; false when it does not fit.
bool getField(const char*& in, const char* end, int lengthBytes, std::size_t limit,
              std::string& field) {
    if (end - in < lengthBytes) return false;
    const uint64_t length = getInteger(in, lengthBytes);
    in += lengthBytes;
    if (length > limit || static_cast<uint64_t>(end - in) < length) return false;
    field.assign(in, static_cast<std::size_t>(length));
    in += length;
    return true;
}

}  // namespace

std::string encodeBusFrame(const bus_frame& frame) {
    const std::string_view text = std::string_view(frame.text).substr(0, kMaxBusNameLength);
    const std::string_view title = std::string_view(frame.title).substr(0, kMaxBusNameLength);
    const std::string_view data = std::string_view(frame.data).substr(0, kMaxBusDataLength);
    std::string out;
    out.reserve(4 + kFixedBody + 8 + text.size() + title.size() + data.size());
    putInteger(out, kFixedBody + 2 + text.size() + 2 + title.size() + 4 + data.size(), 4);
    putInteger(out, static_cast<uint8_t>(frame.type), 1);
    putInteger(out, frame.request, 4);
    putInteger(out, frame.member, 4);
    putInteger(out, frame.window, 4);
    putInteger(out, frame.flags, 4);
    putInteger(out, frame.message, 4);
    putInteger(out, frame.wParam, 8);
    putInteger(out, static_cast<uint64_t>(frame.lParam), 8);
    putInteger(out, text.size(), 2);
    out.append(text);
    putInteger(out, title.size(), 2);
    out.append(title);
    putInteger(out, data.size(), 4);
    out.append(data);
    return out;
}

void bus_frame_decoder::append(std::string_view bytes) {
    if (m_isBroken) return;
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    m_buffer.append(bytes);
}

bus_frame_decoder::result bus_frame_decoder::next(bus_frame& frame) {
    if (m_isBroken) return result::malformed;
    const std::size_t available = m_buffer.size() - m_start;
    if (available < 4) return result::needMore;
    const char* head = m_buffer.data() + m_start;
    const uint64_t bodyLength = getInteger(head, 4);
    if (bodyLength < kFixedBody + 8 || bodyLength > kMaxBody) {
        m_isBroken = true;
        return result::malformed;
    }
    if (available - 4 < bodyLength) return result::needMore;

    const char* in = head + 4;
    const char* end = in + bodyLength;
    const auto type = static_cast<uint8_t>(*in++);
    if (!isKnownType(type)) {
        m_isBroken = true;
        return result::malformed;
    }
    frame.type = static_cast<bus_frame_type>(type);
    frame.request = static_cast<uint32_t>(getInteger(in, 4));
    frame.member = static_cast<uint32_t>(getInteger(in + 4, 4));
    frame.window = static_cast<uint32_t>(getInteger(in + 8, 4));
    frame.flags = static_cast<uint32_t>(getInteger(in + 12, 4));
    frame.message = static_cast<uint32_t>(getInteger(in + 16, 4));
    frame.wParam = getInteger(in + 20, 8);
    frame.lParam = static_cast<int64_t>(getInteger(in + 28, 8));
    in += kFixedBody - 1;
    if (!getField(in, end, 2, kMaxBusNameLength, frame.text) ||
        !getField(in, end, 2, kMaxBusNameLength, frame.title) ||
        !getField(in, end, 4, kMaxBusDataLength, frame.data) || in != end) {
        m_isBroken = true;
        return result::malformed;
    }
    m_start += 4 + static_cast<std::size_t>(bodyLength);
    // Keeps the buffer from growing while a busy stream never runs dry.
    if (m_start > (1u << 16) && m_start * 2 > m_buffer.size()) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    return result::frame;
}
