#include "facility/shared/shared_messages.h"

#include <charconv>
#include <memory>

#include <json/json.h>

namespace {

constexpr int kMaxDepth = 8;
constexpr std::size_t kMaxNameLength = 64;
constexpr std::string_view kRoot = "orvo/";

bool isLevelName(std::string_view text) {
    if (text.empty() || text.size() > kMaxNameLength) return false;
    for (const char c : text) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '_') return false;
    }
    return true;
}

// Digits only, no leading zero, from low to kMaxTopicNumber.
std::optional<int> topicNumber(std::string_view text, int low) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> levels(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t slash = text.find('/');
        parts.push_back(text.substr(0, slash));
        if (slash == std::string_view::npos) return parts;
        text.remove_prefix(slash + 1);
    }
}

// Texts are bytes (a slot may hold any); each byte crosses as the code point of its value, so
// every text is valid UTF-8 on the wire and reads back byte for byte.
std::string bytesToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// The reverse; nullopt for a code point above U+00FF (no byte of ours) or broken UTF-8.
std::optional<std::string> utf8ToBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += text[i];
            continue;
        }
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        out += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
        ++i;
    }
    return out;
}

std::string written(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

Json::Value stamped(const state_stamp& stamp) {
    Json::Value object(Json::objectValue);
    object["epoch"] = Json::UInt64(stamp.epoch);
    object["seq"] = Json::UInt64(stamp.sequence);
    return object;
}

// One reader of a payload's members, which keeps the first reason a member is wrong.
class members final {
public:
    members(const Json::Value& object, std::string& why) : m_object(object), m_why(why) {}

    bool ok() const { return m_ok; }

    int number(const char* key, int low, int high) {
        const Json::Value& member = m_object[key];
        if (!member.isInt() || member.asInt() < low || member.asInt() > high) {
            fail(std::string(key) + " is no number from " + std::to_string(low) + " to " +
                 std::to_string(high));
            return 0;
        }
        return member.asInt();
    }
    std::uint64_t count(const char* key) {
        const Json::Value& member = m_object[key];
        if (!member.isUInt64() || member.asUInt64() < 1 || member.asUInt64() > kMaxJsonInteger) {
            fail(std::string(key) + " is no number from 1 to 2^53 - 1");
            return 0;
        }
        return member.asUInt64();
    }
    std::string text(const char* key) {
        const Json::Value& member = m_object[key];
        if (!member.isString()) {
            fail(std::string(key) + " is no text");
            return {};
        }
        return bytes(member, key);
    }
    // A text member that may be left out (empty then).
    std::string optionalText(const char* key) {
        return m_object.isMember(key) ? text(key) : std::string();
    }
    bool flag(const char* key) {
        const Json::Value& member = m_object[key];
        if (!member.isBool()) {
            fail(std::string(key) + " is no true or false");
            return false;
        }
        return member.asBool();
    }
    state_stamp stamp() {
        state_stamp read;
        read.epoch = count("epoch");
        read.sequence = count("seq");
        return read;
    }
    std::string bytes(const Json::Value& member, const std::string& where) {
        const std::optional<std::string> decoded = utf8ToBytes(member.asString());
        if (!decoded) fail(where + " holds a character above U+00FF");
        return decoded.value_or(std::string());
    }
    void fail(std::string reason) {
        if (m_ok) m_why = std::move(reason);
        m_ok = false;
    }

private:
    const Json::Value& m_object;
    std::string& m_why;
    bool m_ok = true;
};

std::optional<Json::Value> readObject(std::string_view payload, std::string& why) {
    if (payload.size() > kMaxPayloadBytes) {
        why = "more than " + std::to_string(kMaxPayloadBytes) + " bytes";
        return std::nullopt;
    }
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder.settings_["stackLimit"] = kMaxDepth;
    Json::Value root;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(payload.data(), payload.data() + payload.size(), &root, &errors)) {
            why = "not JSON: " + errors.substr(0, errors.find('\n'));
            return std::nullopt;
        }
    } catch (const std::exception&) {
        // JsonCpp throws when the nesting passes the stack limit.
        why = "nested more than " + std::to_string(kMaxDepth) + " deep";
        return std::nullopt;
    }
    if (!root.isObject()) {
        why = "not a JSON object";
        return std::nullopt;
    }
    return root;
}

template <typename T, typename Read>
std::optional<T> readWith(std::string_view payload, std::string& why, Read read) {
    const std::optional<Json::Value> object = readObject(payload, why);
    if (!object) return std::nullopt;
    members fields(*object, why);
    T value = read(fields, *object);
    if (!fields.ok()) return std::nullopt;
    return value;
}

const char* opName(facility_command::op kind) {
    switch (kind) {
        case facility_command::op::route:
            return "route";
        case facility_command::op::write:
            return "write";
        case facility_command::op::rename:
            return "rename";
        case facility_command::op::sync:
            return "sync";
    }
    return "";
}

}  // namespace

result<facility_address> parseFacilityAddress(std::string_view text) {
    constexpr std::string_view kScheme = "mqtt://";
    const std::string given(text);
    if (!text.starts_with(kScheme)) {
        return failed{"a facility is mqtt://HOST:PORT/NAME, not " + given};
    }
    text.remove_prefix(kScheme.size());
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return failed{"a facility is mqtt://HOST:PORT/NAME: " + given + " names no facility"};
    }
    const std::string_view hostPort = text.substr(0, slash);
    const std::string_view name = text.substr(slash + 1);
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        return failed{"a facility is mqtt://HOST:PORT/NAME: " + given + " has no HOST:PORT"};
    }
    std::string_view host = hostPort.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') {
            return failed{"the broker's IPv6 address in " + given + " lacks its closing ]"};
        }
        host = host.substr(1, host.size() - 2);
    }
    const std::optional<int> port = topicNumber(hostPort.substr(colon + 1), 1);
    if (!port || *port > 65535) {
        return failed{"the broker's port in " + given + " is no number from 1 to 65535"};
    }
    if (!isLevelName(name)) {
        return failed{"the facility's name in " + given +
                      " is not 1 to 64 letters, digits, - and _"};
    }
    return facility_address{std::string(host), *port, std::string(name)};
}

std::string topicText(const shared_topic& topic) {
    std::string text = std::string(kRoot) + topic.facility + "/";
    const std::string device = std::to_string(topic.device);
    const std::string index = std::to_string(topic.index);
    switch (topic.kind) {
        case topic_kind::crosspoint:
            return text + "dev/" + device + "/xpt/" + index;
        case topic_kind::slot:
            return text + "dev/" + device + "/slot/" + index;
        case topic_kind::name:
            return text + "dev/" + device + "/db/" + std::to_string(topic.database) + "/" + index;
        case topic_kind::meta:
            return text + "dev/" + device + "/meta";
        case topic_kind::device_online:
            return text + "dev/" + device + "/online";
        case topic_kind::command:
            return text + "cmd/" + device;
        case topic_kind::host_online:
            return text + "host/" + topic.host + "/online";
        case topic_kind::reply:
            return text + "host/" + topic.host + "/reply";
    }
    return text;
}

std::string topicPattern(std::string_view facility, std::string_view suffix) {
    return std::string(kRoot) + std::string(facility) + "/" + std::string(suffix);
}

std::optional<shared_topic> parseTopic(std::string_view text, std::string& why) {
    const std::vector<std::string_view> parts = levels(text);
    shared_topic topic;
    const auto refuse = [&why](const std::string& reason) {
        why = reason;
        return std::nullopt;
    };
    if (parts.size() < 3 || parts[0] != "orvo" || !isLevelName(parts[1])) {
        return refuse("not below orvo/NAME/");
    }
    topic.facility = std::string(parts[1]);
    const std::string_view area = parts[2];
    if (area == "host") {
        if (parts.size() != 5 || !isLevelName(parts[3])) return refuse("not host/H/online|reply");
        topic.host = std::string(parts[3]);
        if (parts[4] == "online") {
            topic.kind = topic_kind::host_online;
        } else if (parts[4] == "reply") {
            topic.kind = topic_kind::reply;
        } else {
            return refuse("not host/H/online|reply");
        }
        return topic;
    }
    if (area != "dev" && area != "cmd") return refuse("neither dev/, cmd/ nor host/");
    if (parts.size() < 4) return refuse("no device number");
    const std::optional<int> device = topicNumber(parts[3], 1);
    if (!device) return refuse("the device is no number from 1");
    topic.device = *device;
    if (area == "cmd") {
        if (parts.size() != 4) return refuse("not cmd/D");
        topic.kind = topic_kind::command;
        return topic;
    }
    if (parts.size() == 5 && parts[4] == "meta") {
        topic.kind = topic_kind::meta;
        return topic;
    }
    if (parts.size() == 5 && parts[4] == "online") {
        topic.kind = topic_kind::device_online;
        return topic;
    }
    const bool isNamed = parts.size() == 7 && parts[4] == "db";
    if (isNamed) {
        const std::optional<int> database = topicNumber(parts[5], 0);
        if (!database) return refuse("the database is no number from 0");
        topic.database = *database;
    } else if (parts.size() != 6 || (parts[4] != "xpt" && parts[4] != "slot")) {
        return refuse("not dev/D/xpt|slot/N, dev/D/db/DB/N, dev/D/meta or dev/D/online");
    }
    const std::optional<int> index = topicNumber(parts.back(), 1);
    if (!index) return refuse("the index is no number from 1");
    topic.index = *index;
    topic.kind = isNamed             ? topic_kind::name
                 : parts[4] == "xpt" ? topic_kind::crosspoint
                                     : topic_kind::slot;
    return topic;
}

std::string crosspointPayload(const state_value& value) {
    Json::Value object = stamped(value.stamp);
    object["src"] = value.source;
    return written(object);
}

std::string slotPayload(const state_value& value) {
    Json::Value object = stamped(value.stamp);
    object["text"] = bytesToUtf8(value.text);
    return written(object);
}

std::string namePayload(const state_value& value) {
    Json::Value object = stamped(value.stamp);
    object["name"] = bytesToUtf8(value.text);
    return written(object);
}

std::string metaPayload(const device_meta& meta) {
    Json::Value object = stamped(meta.stamp);
    object["owner"] = bytesToUtf8(meta.owner);
    object["destinations"] = meta.destinations;
    object["sources"] = meta.sources;
    object["slots"] = meta.slots;
    return written(object);
}

std::string livenessPayload(const liveness& state) {
    Json::Value object(Json::objectValue);
    object["online"] = state.online;
    if (state.epoch != 0) object["epoch"] = Json::UInt64(state.epoch);
    if (state.workstation != 0) object["ws"] = state.workstation;
    return written(object);
}

std::string commandPayload(const facility_command& command) {
    Json::Value object(Json::objectValue);
    object["op"] = opName(command.kind);
    object["host"] = command.host;
    object["ws"] = command.workstation;
    switch (command.kind) {
        case facility_command::op::route:
            object["src"] = command.source;
            object["dest"] = command.destination;
            object["panel"] = bytesToUtf8(command.panel);
            break;
        case facility_command::op::write:
            object["index"] = command.index;
            object["text"] = bytesToUtf8(command.text);
            break;
        case facility_command::op::rename:
            object["db"] = command.database;
            object["index"] = command.index;
            object["name"] = bytesToUtf8(command.text);
            break;
        case facility_command::op::sync:
            break;
    }
    return written(object);
}

std::string replyPayload(const facility_reply& reply) {
    Json::Value object(Json::objectValue);
    if (reply.sync) {
        object = stamped(reply.sync->stamp);
        object["device"] = reply.sync->device;
        Json::Value& routes = object["routes"] = Json::Value(Json::arrayValue);
        for (const int source : reply.sync->routes) routes.append(source);
        Json::Value& slots = object["slots"] = Json::Value(Json::arrayValue);
        for (const auto& [index, text] : reply.sync->slots) {
            Json::Value entry(Json::arrayValue);
            entry.append(index);
            entry.append(bytesToUtf8(text));
            slots.append(entry);
        }
    } else {
        object["device"] = reply.device;
        object["refused"] = bytesToUtf8(reply.refused);
    }
    return written(object);
}

std::optional<state_value> readCrosspoint(std::string_view payload, std::string& why) {
    return readWith<state_value>(payload, why, [](members& fields, const Json::Value&) {
        state_value value;
        value.stamp = fields.stamp();
        value.source = fields.number("src", 0, kMaxTopicNumber);
        return value;
    });
}

std::optional<state_value> readSlot(std::string_view payload, std::string& why) {
    return readWith<state_value>(payload, why, [](members& fields, const Json::Value&) {
        state_value value;
        value.stamp = fields.stamp();
        value.text = fields.text("text");
        return value;
    });
}

std::optional<state_value> readName(std::string_view payload, std::string& why) {
    return readWith<state_value>(payload, why, [](members& fields, const Json::Value&) {
        state_value value;
        value.stamp = fields.stamp();
        value.text = fields.text("name");
        return value;
    });
}

std::optional<device_meta> readMeta(std::string_view payload, std::string& why) {
    return readWith<device_meta>(payload, why, [](members& fields, const Json::Value&) {
        device_meta meta;
        meta.stamp = fields.stamp();
        meta.owner = fields.text("owner");
        meta.destinations = fields.number("destinations", 0, kMaxTopicNumber);
        meta.sources = fields.number("sources", 0, kMaxTopicNumber);
        meta.slots = fields.number("slots", 0, kMaxTopicNumber);
        return meta;
    });
}

std::optional<liveness> readLiveness(std::string_view payload, std::string& why) {
    return readWith<liveness>(payload, why, [](members& fields, const Json::Value& object) {
        liveness state;
        state.online = fields.flag("online");
        if (object.isMember("epoch")) state.epoch = fields.count("epoch");
        if (object.isMember("ws")) state.workstation = fields.number("ws", 1, kMaxTopicNumber);
        return state;
    });
}

std::optional<facility_command> readCommand(std::string_view payload, std::string& why) {
    return readWith<facility_command>(payload, why, [](members& fields, const Json::Value&) {
        facility_command command;
        const std::string op = fields.text("op");
        command.host = fields.text("host");
        if (fields.ok() && !isLevelName(command.host)) {
            fields.fail("host is not 1 to 64 letters, digits, - and _");
        }
        command.workstation = fields.number("ws", 0, 65535);
        if (op == "route") {
            command.kind = facility_command::op::route;
            command.source = fields.number("src", 0, kMaxTopicNumber);
            command.destination = fields.number("dest", 1, kMaxTopicNumber);
            command.panel = fields.optionalText("panel");
        } else if (op == "write") {
            command.kind = facility_command::op::write;
            command.index = fields.number("index", 1, kMaxTopicNumber);
            command.text = fields.text("text");
        } else if (op == "rename") {
            command.kind = facility_command::op::rename;
            command.database = fields.number("db", 0, kMaxTopicNumber);
            command.index = fields.number("index", 1, kMaxTopicNumber);
            command.text = fields.text("name");
        } else if (op == "sync") {
            command.kind = facility_command::op::sync;
        } else {
            fields.fail("op is none of route, write, rename and sync");
        }
        return command;
    });
}

std::optional<facility_reply> readReply(std::string_view payload, std::string& why) {
    return readWith<facility_reply>(payload, why, [](members& fields, const Json::Value& object) {
        facility_reply reply;
        reply.device = fields.number("device", 1, kMaxTopicNumber);
        if (object.isMember("refused")) {
            reply.refused = fields.text("refused");
            return reply;
        }
        sync_answer answer;
        answer.device = reply.device;
        answer.stamp = fields.stamp();
        const Json::Value& routes = object["routes"];
        const Json::Value& slots = object["slots"];
        if (!routes.isArray() || !slots.isArray()) {
            fields.fail("routes and slots are not both arrays");
            return reply;
        }
        for (const Json::Value& source : routes) {
            if (!source.isInt() || source.asInt() < 0) {
                fields.fail("a route is no number from 0");
                return reply;
            }
            answer.routes.push_back(source.asInt());
        }
        int previous = 0;
        for (const Json::Value& entry : slots) {
            if (!entry.isArray() || entry.size() != 2 || !entry[0].isInt() ||
                entry[0].asInt() <= previous || !entry[1].isString()) {
                fields.fail("a slot is not [INDEX, TEXT] in rising index order from 1");
                return reply;
            }
            previous = entry[0].asInt();
            answer.slots.emplace_back(previous, fields.bytes(entry[1], "a slot"));
        }
        reply.sync = std::move(answer);
        return reply;
    });
}
