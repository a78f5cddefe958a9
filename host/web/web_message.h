// web_message.h: what the page sends the panel host, one JSON object per WebSocket text frame:
//   {"op":"press","path":"dest2/btnDest"}            a click (button=released)
//   {"op":"down","path":P} {"op":"up","path":P}     press and let go of a press_release button
//   {"op":"pick","path":P,"row":N}                  the operator picks row N of a list box
//   {"op":"type","path":P,"text":T}                 an entry on a keyboard control
//   {"op":"route","device":D,"source":S,"dest":X}   the router makes a crosspoint itself
//   {"op":"slot","device":D,"index":I,"text":T}     an infodriver's slot changes itself
//   {"op":"query","device":D,"kind":"dest"|"slot","index":I}   what is routed or held now
//   {"op":"open","panel":NAME}                      the main view shows another panel file
//   {"op":"log","on":true|false}                    this page wants every command text, or not
//   {"op":"debug","on":true|false}                  this page shows the debug output, or not
//   {"op":"gallery"}                                the list of panel files again
//   {"op":"history","on":true|false}                this page shows the take history (its newest
//                                                   takes, then each new one), or no longer
// Any message may carry "id":N (a whole number), which the host's answer repeats. The frame is
// outside input: parseWebMessage accepts exactly these shapes (an object of strings, whole
// numbers and booleans, each key once) and refuses anything else with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/result.h"

enum class web_operation {
    press,
    down,
    up,
    pick,
    type,
    route,
    slot,
    query,
    open,
    log,
    debug,
    gallery,
    history
};

struct web_message {
    web_operation operation = web_operation::press;
    std::optional<int64_t> id;
    std::string path;   // press, down, up, pick, type
    std::string text;   // type, slot: no NUL and no line ends, as a headless line could carry
    std::string panel;  // open
    std::string kind;   // query: "dest" or "slot"
    int row = 0;        // pick; this and the device numbers run from 0 to 2^31 - 1
    int device = 0;     // route, slot, query
    int source = 0;     // route
    int dest = 0;       // route
    int index = 0;      // slot, query
    bool on = false;    // log, debug, history
};

// The largest frame the page may send, and the longest path and text inside it.
constexpr size_t kMaxWebMessageBytes = 65536;
constexpr size_t kMaxWebPathBytes = 1024;
constexpr size_t kMaxWebTextBytes = 4096;

// Reads one frame. Pure: any text gives a message or a reason, never an exception.
result<web_message> parseWebMessage(std::string_view text);
