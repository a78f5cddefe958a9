// shared_messages.h: the topics and JSON payloads of a facility shared over an MQTT broker
// (docs/shared_facility.md), with the one builder and the one reader of each. The owner of a
// device (orvo-facility) publishes its state retained at QoS 1 and the hosts that view it send it
// commands; both ends build and read every topic and payload here, so the shapes live in one
// place. Everything read is outside input: a topic or payload that is not right gives nullopt and
// the reason, which the caller writes as one debug line. No state; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/result.h"

// mqtt://HOST:PORT/NAME: the broker and the facility's name on it.
struct facility_address {
    std::string host;
    int port = 0;
    std::string name;
};

// Reads mqtt://HOST:PORT/NAME: HOST a name or numeric address (an IPv6 one in brackets), PORT 1
// to 65535, NAME one topic level of letters, digits, '-' and '_' (at most 64). Fails saying which
// part is wrong.
result<facility_address> parseFacilityAddress(std::string_view text);

// The largest number a device, index or database takes in a topic, so that every one fits an int
// whatever the configuration says; the owner and the viewer check against the device's sizes.
inline constexpr int kMaxTopicNumber = 0x7FFFFFFF;
// Numbers that cross as JSON stay within what every JSON reader holds exactly (2^53).
inline constexpr std::uint64_t kMaxJsonInteger = (std::uint64_t{1} << 53) - 1;
// The longest payload read; a 4096-port router's sync answer is well below it.
inline constexpr std::size_t kMaxPayloadBytes = 4 * 1024 * 1024;

// What a topic below orvo/NAME/ names.
enum class topic_kind {
    crosspoint,     // dev/D/xpt/DEST         state, retained, from the owner
    slot,           // dev/D/slot/INDEX       state, retained, from the owner
    name,           // dev/D/db/DB/INDEX      state, retained, from the owner
    meta,           // dev/D/meta             state, retained, from the owner
    device_online,  // dev/D/online           liveness, retained, the owner's will
    command,        // cmd/D                  commands, from the hosts
    host_online,    // host/H/online          liveness, retained, each host's will
    reply,          // host/H/reply           the owner's answers to host H
};

struct shared_topic {
    topic_kind kind = topic_kind::meta;
    std::string facility;
    int device = 0;    // every dev/ and cmd/ topic
    int index = 0;     // the destination, slot or entry
    int database = 0;  // db/ only
    std::string host;  // host/ only: the host's account, as "ws1"
};

// The topic's text, orvo/FACILITY/...; numbers in decimal.
std::string topicText(const shared_topic& topic);
// The subscription pattern of everything below orvo/FACILITY/ that suffix names ("dev/#").
std::string topicPattern(std::string_view facility, std::string_view suffix);
// Reads a topic; nullopt, with why, for anything not in the forms above (a number with a sign,
// a leading zero or out of 1 to kMaxTopicNumber, database from 0, a host level that is not
// letters, digits, '-' and '_').
std::optional<shared_topic> parseTopic(std::string_view text, std::string& why);

// The owner's epoch (new at every start of it) and the device's sequence number, which counts
// every state message of the device from 1 in that epoch.
struct state_stamp {
    std::uint64_t epoch = 0;
    std::uint64_t sequence = 0;
};

// One state message: a crosspoint (source, 0 for none), a slot (text) or a name (text).
struct state_value {
    state_stamp stamp;
    int source = 0;
    std::string text;
};

struct device_meta {
    state_stamp stamp;
    std::string owner;
    int destinations = 0;
    int sources = 0;
    // The slot topics of this epoch the owner has published, each retained: a viewer that holds
    // this many and every destination is in sync.
    int slots = 0;
};

struct liveness {
    bool online = false;
    std::uint64_t epoch = 0;  // the owner's, on a device's; 0 on a host's
    int workstation = 0;      // the host's workstation, on a host's; 0 on a device's
};

struct facility_command {
    enum class op { route, write, rename, sync };
    op kind = op::sync;
    int source = 0;       // route
    int destination = 0;  // route
    int index = 0;        // write, rename
    int database = 0;     // rename
    std::string text;     // write: the slot's text; rename: the name
    int workstation = 0;  // who asked
    std::string panel;    // route: the panel that asked, for the owner's log
    std::string host;     // the host account the answer goes to (host/H/reply)
};

// What the owner answers a sync: the device's whole state at one sequence number.
struct sync_answer {
    int device = 0;
    state_stamp stamp;
    std::vector<int> routes;                         // the source of destination N at N - 1
    std::vector<std::pair<int, std::string>> slots;  // every slot published, in index order
};

// An answer to host H: a sync's, or the refusal of a command (device and why).
struct facility_reply {
    std::optional<sync_answer> sync;
    int device = 0;
    std::string refused;
};

std::string crosspointPayload(const state_value& value);
std::string slotPayload(const state_value& value);
std::string namePayload(const state_value& value);
std::string metaPayload(const device_meta& meta);
std::string livenessPayload(const liveness& state);
std::string commandPayload(const facility_command& command);
std::string replyPayload(const facility_reply& reply);

// The readers: nullopt, with why, for a payload that is not one JSON object of that shape (a
// member missing or of another type, a number out of range, a stamp of epoch 0 or sequence 0,
// more than kMaxPayloadBytes, nesting past 8 levels, anything after the object). Members not
// named are ignored.
std::optional<state_value> readCrosspoint(std::string_view payload, std::string& why);
std::optional<state_value> readSlot(std::string_view payload, std::string& why);
std::optional<state_value> readName(std::string_view payload, std::string& why);
std::optional<device_meta> readMeta(std::string_view payload, std::string& why);
std::optional<liveness> readLiveness(std::string_view payload, std::string& why);
std::optional<facility_command> readCommand(std::string_view payload, std::string& why);
std::optional<facility_reply> readReply(std::string_view payload, std::string& why);
