// videohub_reader.h: the Videohub Ethernet protocol (docs/videohub.md) as both ends of a
// connection read it, the client device, the server and the simulator alike. The peer's bytes
// come in reads of any size; the reader cuts them into blocks (a header ending in ':', its
// lines, a blank line) and the bare ACK and NAK answers, however the reads split them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One block as the peer sent it: the header without its ':' ("VIDEO OUTPUT ROUTING"), or "ACK"
// or "NAK" for an answer, which has no lines; lines without their line ends or leading blanks.
struct videohub_block {
    std::string header;
    std::vector<std::string> lines;

    bool isAck() const { return header == "ACK"; }
    bool isNak() const { return header == "NAK"; }
    bool operator==(const videohub_block&) const = default;
};

class videohub_reader final {
public:
    // A line longer than this, or a block of more lines, is no block of a hub: the largest hub
    // has 288 ports and short labels, so the reader skips it to its blank line rather than hold
    // what a broken or hostile peer sends without end.
    static constexpr std::size_t kMaxLineBytes = 1024;
    static constexpr std::size_t kMaxBlockLines = 4096;

    // Reads bytes that follow the ones before: a line or a UTF-8 character may be split anywhere,
    // several blocks may come in one read. Line ends are LF or CR LF; blanks before a line, and
    // blank lines between blocks, are passed over. A line outside a block that is neither a
    // header nor ACK or NAK is passed over too. Returns the blocks completed by these bytes.
    std::vector<videohub_block> read(std::string_view bytes);

    // Blocks (and stray lines) skipped so far because they broke a bound above.
    std::size_t skipped() const { return m_skipped; }
    // Forgets a partial line or block, as after a new connection.
    void reset();

private:
    void takeLine(std::string_view line, std::vector<videohub_block>& done);

    std::string m_partial;         // the bytes of the line not yet ended
    bool m_lineTooLong = false;    // the rest of the current line is being passed over
    bool m_skippingBlock = false;  // the rest of the current block is being passed over
    std::optional<videohub_block> m_block;
    std::size_t m_skipped = 0;
};

// The headers of the blocks a hub and its clients know.
namespace videohub_headers {
inline constexpr const char* kPreamble = "PROTOCOL PREAMBLE";
inline constexpr const char* kDevice = "VIDEOHUB DEVICE";
inline constexpr const char* kInputLabels = "INPUT LABELS";
inline constexpr const char* kOutputLabels = "OUTPUT LABELS";
inline constexpr const char* kMonitoringLabels = "MONITORING OUTPUT LABELS";
inline constexpr const char* kLocks = "VIDEO OUTPUT LOCKS";
inline constexpr const char* kRouting = "VIDEO OUTPUT ROUTING";
inline constexpr const char* kMonitoringRouting = "VIDEO MONITORING OUTPUT ROUTING";
inline constexpr const char* kConfiguration = "CONFIGURATION";
inline constexpr const char* kTakeMode = "TAKE MODE";
inline constexpr const char* kEndPrelude = "END PRELUDE";
inline constexpr const char* kPing = "PING";
}  // namespace videohub_headers

// The number that is all of text (digits only), as a port, a route or a size gives it; nullopt
// otherwise.
std::optional<int> videohubNumber(std::string_view text);

// "N text" lines of a label, routing or lock block: N a port number (digits only) and the text
// all after the first space; nullopt when the line is not in that form.
struct videohub_indexed_line {
    int index = 0;
    std::string_view text;
};
std::optional<videohub_indexed_line> videohubIndexedLine(std::string_view line);

// "Name: value" lines of the preamble, device and configuration blocks; nullopt without ": ".
struct videohub_field_line {
    std::string_view name;
    std::string_view value;
};
std::optional<videohub_field_line> videohubFieldLine(std::string_view line);
