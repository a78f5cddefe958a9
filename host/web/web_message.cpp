#include "host/web/web_message.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <type_traits>
#include <vector>

namespace {

enum class value_type { text, number, flag };

struct key_kind {
    const char* name;
    value_type type;
};

constexpr key_kind kKeys[] = {
    {"op", value_type::text},     {"id", value_type::number},     {"path", value_type::text},
    {"text", value_type::text},   {"panel", value_type::text},    {"kind", value_type::text},
    {"row", value_type::number},  {"device", value_type::number}, {"source", value_type::number},
    {"dest", value_type::number}, {"index", value_type::number},  {"on", value_type::flag},
};

struct operation_shape {
    const char* name;
    web_operation operation;
    // The keys it needs besides op; id is allowed with every one.
    std::vector<std::string_view> keys;
};

const std::vector<operation_shape>& shapes() {
    static const std::vector<operation_shape> kShapes = {
        {"press", web_operation::press, {"path"}},
        {"down", web_operation::down, {"path"}},
        {"up", web_operation::up, {"path"}},
        {"pick", web_operation::pick, {"path", "row"}},
        {"type", web_operation::type, {"path", "text"}},
        {"route", web_operation::route, {"device", "source", "dest"}},
        {"slot", web_operation::slot, {"device", "index", "text"}},
        {"query", web_operation::query, {"device", "kind", "index"}},
        {"open", web_operation::open, {"panel"}},
        {"log", web_operation::log, {"on"}},
        {"debug", web_operation::debug, {"on"}},
        {"gallery", web_operation::gallery, {}},
        {"history", web_operation::history, {"on"}},
    };
    return kShapes;
}

struct parsed_value {
    value_type type;
    std::string text;
    int64_t number = 0;
    bool flag = false;
};

// JavaScript's whole numbers are exact up to 2^53.
constexpr int64_t kMaxId = (int64_t{1} << 53) - 1;
constexpr int64_t kMaxIndex = 0x7fffffff;

class scanner {
public:
    explicit scanner(std::string_view text) : m_text(text) {}

    bool fail(std::string reason) {
        if (m_error.empty()) m_error = std::move(reason) + " at offset " + std::to_string(m_at);
        return false;
    }
    const std::string& error() const { return m_error; }

    void skipBlanks() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
            ++m_at;
        }
    }
    bool atEnd() const { return m_at >= m_text.size(); }
    bool take(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

    bool string(std::string& out) {
        if (!take('"')) return fail("a string was expected");
        while (true) {
            if (atEnd()) return fail("a string does not end");
            const auto c = static_cast<unsigned char>(m_text[m_at++]);
            if (c == '"') return true;
            if (c < 0x20) return fail("a control character inside a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (atEnd()) return fail("a string does not end");
            const char escape = m_text[m_at++];
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u':
                    if (!unicodeEscape(out)) return false;
                    break;
                default:
                    return fail("an unknown escape in a string");
            }
        }
    }

    bool number(int64_t& out) {
        const size_t start = m_at;
        if (peek() == '-') ++m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') ++m_at;
        if (peek() == '.' || peek() == 'e' || peek() == 'E') return fail("numbers are whole");
        const auto [end, failure] =
            std::from_chars(m_text.data() + start, m_text.data() + m_at, out);
        if (failure != std::errc() || end != m_text.data() + m_at || m_at == start) {
            return fail("a number is too large or not a number");
        }
        return true;
    }

    bool word(std::string_view expected) {
        if (m_text.substr(m_at, expected.size()) != expected) return fail("unexpected text");
        m_at += expected.size();
        return true;
    }

private:
    bool hex4(unsigned& out) {
        if (m_at + 4 > m_text.size()) return fail("a \\u escape is cut short");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            out <<= 4;
            if (c >= '0' && c <= '9') {
                out |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                out |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                out |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return fail("a \\u escape is not hexadecimal");
            }
        }
        return true;
    }

    bool unicodeEscape(std::string& out) {
        unsigned point = 0;
        if (!hex4(point)) return false;
        if (point >= 0xDC00 && point <= 0xDFFF) return fail("a lone low surrogate");
        if (point >= 0xD800 && point <= 0xDBFF) {
            unsigned low = 0;
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return fail("a high surrogate without its low one");
            }
            point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
        }
        if (point < 0x80) {
            out += static_cast<char>(point);
        } else if (point < 0x800) {
            out += static_cast<char>(0xC0 | (point >> 6));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            out += static_cast<char>(0xE0 | (point >> 12));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (point >> 18));
            out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (point & 0x3F));
        }
        return true;
    }

    std::string_view m_text;
    size_t m_at = 0;
    std::string m_error;
};

const key_kind* findKey(std::string_view name) {
    for (const key_kind& candidate : kKeys) {
        if (candidate.name == name) return &candidate;
    }
    return nullptr;
}

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

failed refuse(std::string reason) { return {std::move(reason)}; }

}  // namespace

result<web_message> parseWebMessage(std::string_view text) {
    if (text.size() > kMaxWebMessageBytes) return refuse("the message is too long");
    scanner scan(text);
    std::map<std::string, parsed_value, std::less<>> values;
    scan.skipBlanks();
    if (!scan.take('{')) return refuse("the message is no JSON object");
    scan.skipBlanks();
    if (!scan.take('}')) {
        while (true) {
            scan.skipBlanks();
            std::string name;
            if (!scan.string(name)) return refuse(scan.error());
            const key_kind* known = findKey(name);
            if (known == nullptr) return refuse("unknown key \"" + name.substr(0, 64) + "\"");
            if (values.count(name) != 0) return refuse("key \"" + name + "\" comes twice");
            scan.skipBlanks();
            if (!scan.take(':')) return refuse("a ':' was expected after \"" + name + "\"");
            scan.skipBlanks();
            parsed_value value;
            value.type = known->type;
            bool good = false;
            if (known->type == value_type::text) {
                good = scan.peek() == '"' && scan.string(value.text);
            } else if (known->type == value_type::number) {
                good = (scan.peek() == '-' || (scan.peek() >= '0' && scan.peek() <= '9')) &&
                       scan.number(value.number);
            } else if (scan.peek() == 't') {
                good = scan.word("true");
                value.flag = true;
            } else if (scan.peek() == 'f') {
                good = scan.word("false");
            }
            if (!good) {
                const char* type = known->type == value_type::text     ? "a string"
                                   : known->type == value_type::number ? "a whole number"
                                                                       : "true or false";
                return refuse(scan.error().empty() ? "\"" + name + "\" takes " + type
                                                   : scan.error());
            }
            values.emplace(std::move(name), std::move(value));
            scan.skipBlanks();
            if (scan.take('}')) break;
            if (!scan.take(',')) return refuse("a ',' or '}' was expected");
        }
    }
    scan.skipBlanks();
    if (!scan.atEnd()) return refuse("text follows the object");

    const auto op = values.find("op");
    if (op == values.end()) return refuse("the message has no op");
    const auto shape =
        std::find_if(shapes().begin(), shapes().end(),
                     [&](const operation_shape& s) { return s.name == op->second.text; });
    if (shape == shapes().end())
        return refuse("unknown op \"" + op->second.text.substr(0, 64) + "\"");
    for (const auto& [name, value] : values) {
        if (name == "op" || name == "id") continue;
        if (std::find(shape->keys.begin(), shape->keys.end(), name) == shape->keys.end()) {
            return refuse("\"" + name + "\" does not go with op " + shape->name);
        }
    }
    for (const std::string_view needed : shape->keys) {
        if (values.find(needed) == values.end()) {
            return refuse("op " + std::string(shape->name) + " needs \"" + std::string(needed) +
                          "\"");
        }
    }

    web_message message;
    message.operation = shape->operation;
    std::string reason;
    const auto number = [&](std::string_view name, int64_t limit, auto& out) {
        const auto found = values.find(name);
        if (found == values.end()) return true;
        if (found->second.number < 0 || found->second.number > limit) {
            reason = "\"" + std::string(name) + "\" is out of range";
            return false;
        }
        out = static_cast<std::remove_reference_t<decltype(out)>>(found->second.number);
        return true;
    };
    int64_t id = 0;
    if (values.count("id") != 0) {
        if (!number("id", kMaxId, id)) return refuse(reason);
        message.id = id;
    }
    if (!number("row", kMaxIndex, message.row) || !number("device", kMaxIndex, message.device) ||
        !number("source", kMaxIndex, message.source) || !number("dest", kMaxIndex, message.dest) ||
        !number("index", kMaxIndex, message.index)) {
        return refuse(reason);
    }
    const auto textOf = [&](std::string_view name) {
        const auto found = values.find(name);
        return found == values.end() ? std::string() : found->second.text;
    };
    message.path = textOf("path");
    message.text = textOf("text");
    message.panel = textOf("panel");
    message.kind = textOf("kind");
    if (const auto found = values.find("on"); found != values.end())
        message.on = found->second.flag;

    for (const std::string* name : {&message.path, &message.panel}) {
        if (name->size() > kMaxWebPathBytes) return refuse("a path or panel name is too long");
        if (hasControlCharacter(*name))
            return refuse("a path or panel name holds a control character");
    }
    if ((values.count("path") != 0 && message.path.empty()) ||
        (values.count("panel") != 0 && message.panel.empty())) {
        return refuse("a path or panel name is empty");
    }
    if (message.text.size() > kMaxWebTextBytes) return refuse("the text is too long");
    if (message.text.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) {
        return refuse("the text holds a NUL or a line end");
    }
    if (shape->operation == web_operation::query && message.kind != "dest" &&
        message.kind != "slot") {
        return refuse("\"kind\" is dest or slot");
    }
    return message;
}
