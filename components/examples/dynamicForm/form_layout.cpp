#include "components/examples/dynamicForm/form_layout.h"

#include <exception>
#include <memory>

#include <json/json.h>

namespace {

// A text member: missing or null is empty; false when present and not a text.
bool readText(const Json::Value& element, const char* key, std::string& text) {
    const Json::Value& member = element[key];
    if (member.isNull()) return true;
    if (!member.isString()) return false;
    text = member.asString();
    return true;
}

// A whole-number member within int range: missing or null is 0; false otherwise.
bool readNumber(const Json::Value& element, const char* key, int& number) {
    const Json::Value& member = element[key];
    if (member.isNull()) return true;
    if (member.isBool() || !member.isInt()) return false;
    number = member.asInt();
    return true;
}

form_control readControl(const Json::Value& element) {
    form_control item;
    if (!element.isObject()) return item;
    bool typesFit = readText(element, "name", item.name);
    typesFit = readText(element, "class", item.className) && typesFit;
    typesFit = readNumber(element, "x", item.x) && typesFit;
    typesFit = readNumber(element, "y", item.y) && typesFit;
    typesFit = readNumber(element, "w", item.width) && typesFit;
    typesFit = readNumber(element, "h", item.height) && typesFit;
    item.isValid = typesFit && !item.name.empty() && !item.className.empty() && item.width != 0 &&
                   item.height != 0;
    return item;
}

}  // namespace

std::optional<form_layout> form_layout::read(std::string_view text) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Duplicate keys are still JSON; the last one counts.
    builder.settings_["rejectDupKeys"] = false;
    builder.settings_["stackLimit"] = kMaxDepth;
    Json::Value root;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        // JsonCpp throws when the nesting passes the stack limit.
        return std::nullopt;
    }
    if (!root.isObject()) return std::nullopt;
    form_layout layout;
    const Json::Value& buttons = root["buttons"];
    if (buttons.isArray()) {
        for (const Json::Value& element : buttons)
            layout.m_controls.push_back(readControl(element));
    }
    return layout;
}
