// The decoder of command.sub.sub=value messages; the record itself is declared in the host ABI.
#include <cstring>

#include "orvo/empty_text.h"
#include "orvo/orvo_host_abi.h"

namespace {
constexpr int kMaxSubs = 32;
}

parsedMessage::parsedMessage() : buffer(nullptr) { decode(nullptr); }

parsedMessage::parsedMessage(const char* text) : buffer(nullptr) { decode(text); }

parsedMessage::~parsedMessage() { delete[] buffer; }

void parsedMessage::decode(const char* text) {
    delete[] buffer;
    buffer = nullptr;
    command = emptyText();
    value = emptyText();
    for (char*& sub : subs) sub = emptyText();
    subCount = 0;
    hasValue = false;
    if (text == nullptr || *text == '\0') return;

    const size_t length = std::strlen(text);
    buffer = new char[length + 1];
    std::memcpy(buffer, text, length + 1);

    bool commandSet = false;
    for (size_t i = 0; i < length && subCount < kMaxSubs; ++i) {
        if (buffer[i] == '.') {
            if (!commandSet) command = buffer;
            commandSet = true;
            buffer[i] = '\0';
            subs[subCount++] = buffer + i + 1;
        } else if (buffer[i] == '=') {
            if (!commandSet) command = buffer;
            commandSet = true;
            buffer[i] = '\0';
            hasValue = true;
            value = buffer + i + 1;
            break;
        }
    }
    if (!commandSet) command = buffer;
}
