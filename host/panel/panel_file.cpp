#include "host/panel/panel_file.h"

#include <charconv>
#include <set>

#include <pugixml.hpp>

#include "host/panel/panel_root.h"
#include "platform/win32/whole_file.h"

namespace {

// Attributes of <control> that are not properties.
const std::set<std::string, std::less<>> kControlAttributes = {
    "id", "class", "x", "y", "w", "h", "enabled", "shown", "press_release", "library", "folder"};

bool readInt(std::string_view text, int& value) {
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    return failure == std::errc() && end == text.data() + text.size() && !text.empty();
}

class reader {
public:
    explicit reader(std::string& error) : m_error(error) {}

    bool fail(std::string reason) {
        if (m_error.empty()) m_error = std::move(reason);
        return false;
    }

    bool number(const pugi::xml_node& node, const char* name, int& value, const std::string& what) {
        const pugi::xml_attribute attribute = node.attribute(name);
        if (!attribute) return true;
        if (!readInt(attribute.value(), value)) {
            return fail(what + ": " + name + "=\"" + attribute.value() + "\" is not a number");
        }
        return true;
    }

    bool flag(const pugi::xml_node& node, const char* name, bool& value, const std::string& what) {
        const pugi::xml_attribute attribute = node.attribute(name);
        if (!attribute) return true;
        const std::string_view text = attribute.value();
        if (text != "true" && text != "false") {
            return fail(what + ": " + name + "=\"" + std::string(text) +
                        "\" is neither true nor false");
        }
        value = text == "true";
        return true;
    }

    bool control(const pugi::xml_node& node, std::set<std::string, std::less<>>& ids,
                 control_description& control) {
        control.id = node.attribute("id").value();
        control.className = node.attribute("class").value();
        if (control.id.empty()) return fail("a control has no id");
        // '/' and ':' join ids into paths, and a path ends at a blank.
        if (control.id.find_first_of("/: \t\r\n") != std::string::npos) {
            return fail("control id \"" + control.id + "\" holds '/', ':' or a blank");
        }
        const std::string what = "control " + control.id;
        if (!ids.insert(control.id).second) return fail(what + " is defined twice");
        if (control.className.empty()) return fail(what + " has no class");
        if (!number(node, "x", control.x, what) || !number(node, "y", control.y, what) ||
            !number(node, "w", control.width, what) || !number(node, "h", control.height, what) ||
            !flag(node, "enabled", control.enabled, what) ||
            !flag(node, "shown", control.shown, what) ||
            !flag(node, "press_release", control.reportsPressAndRelease, what)) {
            return false;
        }
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            if (kControlAttributes.count(attribute.name()) == 0) {
                control.properties.emplace_back(attribute.name(), attribute.value());
            }
        }
        const bool isComponent = control.className == "component";
        if (isComponent) {
            control.library = node.attribute("library").value();
            if (!isDeliverableName(control.library)) {
                return fail(what + ": library \"" + control.library +
                            "\" is not a deliverable name");
            }
            control.folder =
                node.attribute("folder") ? node.attribute("folder").value() : control.library;
            if (!control.folder.empty() && !staysBelowRoot(control.folder)) {
                return fail(what + ": folder \"" + control.folder + "\" leaves the panel root");
            }
        } else if (node.attribute("library") || node.attribute("folder")) {
            return fail(what + ": only a component has a library or folder");
        }
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            if (!isComponent || std::string_view(child.name()) != "param") {
                return fail(what + ": unexpected <" + child.name() + ">");
            }
            const std::string name = child.attribute("name").value();
            if (name.empty()) return fail(what + ": a <param> has no name");
            control.parameters.push_back(
                child.attribute("value") ? name + "=" + child.attribute("value").value() : name);
        }
        return true;
    }

    bool wire(const pugi::xml_node& node, wire_description& wire) {
        wire.from = node.attribute("from").value();
        if (wire.from.empty()) return fail("a wire has no from");
        const std::string what = "wire from " + wire.from;
        wire.event = node.attribute("event").value();
        if (node.attribute("value")) wire.value = node.attribute("value").value();
        wire.send = node.attribute("send").value();
        wire.mark = node.attribute("mark").value();
        wire.navigate = node.attribute("navigate").value();
        if (!flag(node, "others", wire.others, what)) return false;
        const pugi::xml_attribute text = node.attribute("text");
        if (wire.send.empty() != !text) return fail(what + ": send and text go together");
        if (wire.send == "@") return fail(what + ": send=\"@\" names no mark");
        if (wire.send.find('{') != std::string::npos && wire.send != "{from}") {
            return fail(what + ": send=\"" + wire.send + "\" is not a target");
        }
        if (text) {
            result<wire_template> parsed = wire_template::parse(text.value());
            if (!parsed.ok()) return fail(what + ": " + parsed.error());
            wire.text = std::move(parsed).value();
        }
        if (!wire.navigate.empty() && !staysBelowRoot(wire.navigate)) {
            return fail(what + ": navigate=\"" + wire.navigate + "\" leaves the panel root");
        }
        if (wire.send.empty() && wire.mark.empty() && wire.navigate.empty()) {
            return fail(what + " does nothing (no send, mark or navigate)");
        }
        return true;
    }

private:
    std::string& m_error;
};

}  // namespace

result<panel_file> panel_file::read(const std::filesystem::path& path) {
    std::string contents;
    switch (readWholeFile(path.string(), contents)) {
        case whole_file_read::read:
            return parse(contents);
        case whole_file_read::missing:
            return failed{"no such file"};
        case whole_file_read::failed:
            break;
    }
    return failed{"cannot be read"};
}

result<panel_file> panel_file::parse(std::string_view xml) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        return failed{std::string("not XML: ") + parsed.description() + " at offset " +
                      std::to_string(parsed.offset)};
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "panel") return failed{"the root element is not <panel>"};
    panel_file file;
    std::string error;
    reader read(error);
    if (!read.number(root, "width", file.m_width, "panel") ||
        !read.number(root, "height", file.m_height, "panel")) {
        return failed{std::move(error)};
    }
    file.m_description = root.attribute("description").value();
    std::set<std::string, std::less<>> ids;
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        const std::string_view name = node.name();
        bool good = false;
        if (name == "control") {
            good = read.control(node, ids, file.m_controls.emplace_back());
        } else if (name == "wire") {
            good = read.wire(node, file.m_wires.emplace_back());
        } else {
            read.fail("unexpected <" + std::string(name) + ">");
        }
        if (!good) return failed{std::move(error)};
    }
    return file;
}

bool matchesControlPattern(std::string_view pattern, std::string_view id) {
    if (!pattern.empty() && pattern.back() == '*') {
        return id.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
    }
    return pattern == id;
}

bool isDeliverableName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed) return false;
    }
    return true;
}
