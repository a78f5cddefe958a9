// Feeds the desktop bus frame decoder, which reads every byte another process sends to the server
// and to its members, raw bytes in pieces: the first byte of the input is the size of each piece
// (0: the whole input at once). Every frame it gives must encode back to bytes that decode to the
// same frame, and once it says malformed it must keep saying so.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_check.h"
#include "platform/win32/desktop_bus_frame.h"

namespace {

bool sameFrame(const bus_frame& a, const bus_frame& b) {
    return a.type == b.type && a.request == b.request && a.member == b.member &&
           a.window == b.window && a.flags == b.flags && a.message == b.message &&
           a.wParam == b.wParam && a.lParam == b.lParam && a.text == b.text && a.title == b.title &&
           a.data == b.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] == 0 ? size : data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    bus_frame_decoder decoder;
    bool isBroken = false;
    bus_frame frame;
    while (!rest.empty()) {
        decoder.append(rest.substr(0, piece));
        rest.remove_prefix(std::min(piece, rest.size()));
        for (;;) {
            const auto got = decoder.next(frame);
            if (got == bus_frame_decoder::result::needMore) {
                fuzzCheck(!isBroken, "needMore after malformed");
                break;
            }
            if (got == bus_frame_decoder::result::malformed) {
                isBroken = true;
                break;
            }
            fuzzCheck(!isBroken, "a frame after malformed");
            fuzzCheck(frame.text.size() <= kMaxBusNameLength &&
                          frame.title.size() <= kMaxBusNameLength &&
                          frame.data.size() <= kMaxBusDataLength,
                      "a field over its limit");
            bus_frame_decoder again;
            again.append(encodeBusFrame(frame));
            bus_frame copy;
            fuzzCheck(
                again.next(copy) == bus_frame_decoder::result::frame && sameFrame(copy, frame),
                "a decoded frame does not encode back to itself");
        }
    }
    return 0;
}
