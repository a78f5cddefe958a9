// videohub_builder.h: builds the text of one Videohub block, as the client device, the server and
// the simulator send it: the header and ':', a line each, a blank line. Every block we send is
// built here, so a value can never end a line or a block early.
#pragma once

#include <string>
#include <string_view>

// value with each control byte (a line end among them) as a blank: what a label may hold on the
// wire, and in a name database when a hub's label comes in.
std::string videohubPrintable(std::string_view value);

class videohub_builder final {
public:
    // header without its ':' ("VIDEO OUTPUT ROUTING").
    explicit videohub_builder(std::string_view header);

    // "name: value".
    videohub_builder& field(std::string_view name, std::string_view value);
    // "index text": a port and its label, route or lock.
    videohub_builder& indexed(int index, std::string_view text);
    videohub_builder& indexed(int index, int number);

    // The block, ended by its blank line; a header alone (no lines) asks the peer for that block.
    std::string text() const { return m_text + '\n'; }
    bool hasLines() const { return m_lines > 0; }

    // The answers of a server.
    static std::string ack() { return "ACK\n\n"; }
    static std::string nak() { return "NAK\n\n"; }

private:
    std::string m_text;
    int m_lines = 0;
};
