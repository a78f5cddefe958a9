#include "host/panel/wire_template.h"

#include <charconv>

namespace {

constexpr int kMaxSubs = 32;

}  // namespace

result<wire_template> wire_template::parse(std::string_view text) {
    wire_template parsed;
    std::string literal;
    const auto flushLiteral = [&] {
        if (literal.empty()) return;
        parsed.m_parts.push_back({part_kind::literal, std::move(literal)});
        literal.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            literal += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            literal += '{';
            ++i;
            continue;
        }
        const size_t close = text.find('}', i);
        if (close == std::string_view::npos) {
            return failed{"a placeholder is not closed in \"" + std::string(text) + "\""};
        }
        const std::string_view name = text.substr(i + 1, close - i - 1);
        part placeholder{part_kind::literal, {}};
        if (name == "event") {
            placeholder.kind = part_kind::event;
        } else if (name == "command") {
            placeholder.kind = part_kind::command;
        } else if (name == "value") {
            placeholder.kind = part_kind::value;
        } else if (name == "from") {
            placeholder.kind = part_kind::from;
        } else if (name.substr(0, 5) == "from." && name.size() > 5) {
            placeholder.kind = part_kind::fromProperty;
            placeholder.text = std::string(name.substr(5));
        } else if (name.substr(0, 3) == "sub" && name.size() > 3) {
            const std::string_view digits = name.substr(3);
            const auto [end, failure] =
                std::from_chars(digits.data(), digits.data() + digits.size(), placeholder.sub);
            if (failure != std::errc() || end != digits.data() + digits.size() ||
                placeholder.sub < 0 || placeholder.sub >= kMaxSubs) {
                return failed{"unknown placeholder {" + std::string(name) + "}"};
            }
            placeholder.kind = part_kind::sub;
        } else {
            return failed{"unknown placeholder {" + std::string(name) + "}"};
        }
        flushLiteral();
        parsed.m_parts.push_back(std::move(placeholder));
        i = close;
    }
    flushLiteral();
    return parsed;
}

std::string wire_template::expand(const wire_event& event) const {
    std::string text;
    for (const part& piece : m_parts) {
        switch (piece.kind) {
            case part_kind::literal:
                text += piece.text;
                break;
            case part_kind::event:
                text += event.text;
                break;
            case part_kind::command:
                text += event.message->command;
                break;
            case part_kind::value:
                text += event.message->value;
                break;
            case part_kind::sub:
                // Unfilled subs point at the empty text.
                text += event.message->subs[piece.sub];
                break;
            case part_kind::from:
                text += event.from;
                break;
            case part_kind::fromProperty:
                if (event.senderProperty) text += event.senderProperty(piece.text);
                break;
        }
    }
    return text;
}
