// Feeds the panel file reader (panel_file::read) a file made of the input's bytes. Whatever the
// bytes, reading answers; a refused file says why. A file that reads ok holds what the format
// allows: controls with unique ids free of '/', ':' and blanks, each with a class, a component
// with a deliverable name and a folder below the root, no library or folder on any other control,
// no reserved attribute among the properties; wires with a from, send and text together, a send
// that names a target, a navigate below the root, and something to do. The controls and wires are
// the <control> and <wire> elements pugixml finds under <panel>, in file order, and parse() of the
// same bytes gives the same. Each id matches itself and "*"; each wire's text expands, and a text
// without braces expands to itself.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"
#include "host/panel/panel_file.h"
#include "host/panel/panel_root.h"
#include "orvo/orvo_host_abi.h"

namespace {

const scratch_folder& folder() {
    static const scratch_folder* created = new scratch_folder;
    return *created;
}

constexpr std::string_view kFileName = "fuzz.orvo_ui";

// Attributes of <control> that the reader keeps out of the properties.
const std::set<std::string, std::less<>> kReserved = {
    "id", "class", "x", "y", "w", "h", "enabled", "shown", "press_release", "library", "folder"};

bool sameControl(const control_description& a, const control_description& b) {
    return a.id == b.id && a.className == b.className && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height && a.enabled == b.enabled &&
           a.shown == b.shown && a.reportsPressAndRelease == b.reportsPressAndRelease &&
           a.properties == b.properties && a.library == b.library && a.folder == b.folder &&
           a.parameters == b.parameters;
}

bool sameWire(const wire_description& a, const wire_description& b) {
    return a.from == b.from && a.event == b.event && a.value == b.value && a.send == b.send &&
           a.others == b.others && a.text.has_value() == b.text.has_value() && a.mark == b.mark &&
           a.navigate == b.navigate;
}

void checkSameAsParse(const result<panel_file>& read, std::string_view bytes) {
    const result<panel_file> parsed = panel_file::parse(bytes);
    fuzzCheck(parsed.ok() == read.ok() && parsed.error() == read.error(),
              "read and parse disagree about the file");
    if (!read.ok()) return;
    const panel_file& file = read.value();
    const panel_file& other = parsed.value();
    fuzzCheck(other.width() == file.width() && other.height() == file.height(),
              "read and parse disagree about the size");
    fuzzCheck(other.controls().size() == file.controls().size() &&
                  other.wires().size() == file.wires().size(),
              "read and parse disagree about the elements");
    for (std::size_t i = 0; i < file.controls().size(); ++i) {
        fuzzCheck(sameControl(other.controls()[i], file.controls()[i]),
                  "read and parse disagree about a control");
    }
    for (std::size_t i = 0; i < file.wires().size(); ++i) {
        fuzzCheck(sameWire(other.wires()[i], file.wires()[i]),
                  "read and parse disagree about a wire");
    }
}

void checkControl(const control_description& control, const pugi::xml_node& element,
                  std::set<std::string>& ids) {
    const std::string what = "control \"" + printable(control.id) + "\"";
    if (control.id.empty() || control.id.find_first_of("/: \t\r\n") != std::string::npos) {
        fuzzFailure("a file with " + what + " reads ok");
    }
    if (!ids.insert(control.id).second) fuzzFailure("a file with " + what + " twice reads ok");
    fuzzCheck(!control.className.empty(), "a control without a class reads ok");
    fuzzCheck(control.id == element.attribute("id").value() &&
                  control.className == element.attribute("class").value(),
              "a control is not its element");
    std::vector<std::pair<std::string, std::string>> properties;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        if (kReserved.count(attribute.name()) == 0) {
            properties.emplace_back(attribute.name(), attribute.value());
        }
    }
    fuzzCheck(
        matchesControlPattern(control.id, control.id) && matchesControlPattern("*", control.id),
        "a control's id does not match itself or \"*\"");
    fuzzCheck(control.properties == properties,
              "a control's properties are not its other attributes in order");
    if (control.className == "component") {
        if (!isDeliverableName(control.library)) {
            fuzzFailure(what + " reads ok with library \"" + printable(control.library) + "\"");
        }
        if (!control.folder.empty() && !staysBelowRoot(control.folder)) {
            fuzzFailure(what + " reads ok with folder \"" + printable(control.folder) + "\"");
        }
    } else {
        fuzzCheck(control.library.empty() && control.folder.empty() && control.parameters.empty(),
                  "a control that is no component has a library, folder or parameters");
    }
}

void checkWire(const wire_description& wire, const pugi::xml_node& element) {
    fuzzCheck(!wire.from.empty() && wire.from == element.attribute("from").value(),
              "a wire is not its element");
    fuzzCheck(wire.send.empty() == !wire.text.has_value(),
              "a wire's send and text are not together");
    fuzzCheck(wire.send != "@", "a wire with send=\"@\" reads ok");
    fuzzCheck(wire.send.find('{') == std::string::npos || wire.send == "{from}",
              "a wire with a placeholder send reads ok");
    fuzzCheck(wire.navigate.empty() || staysBelowRoot(wire.navigate),
              "a wire that navigates out of the root reads ok");
    fuzzCheck(!(wire.send.empty() && wire.mark.empty() && wire.navigate.empty()),
              "a wire that does nothing reads ok");
    if (!wire.text) return;
    const std::string text = element.attribute("text").value();
    parsedMessage message("take.5.7=12");
    const wire_event event{"sender", "take.5.7=12", &message,
                           [](std::string_view name) { return "<" + std::string(name) + ">"; }};
    const std::string expanded = wire.text->expand(event);
    if (text.find_first_of("{}") == std::string::npos && expanded != text) {
        fuzzFailure("a wire text without braces expands to \"" + printable(expanded) + "\"");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = inputText(data, size);
    const std::filesystem::path path = folder().write(kFileName, bytes);
    const result<panel_file> read = panel_file::read(path);
    checkSameAsParse(read, bytes);
    if (!read.ok()) {
        fuzzCheck(!read.error().empty(), "a refused file gives no reason");
        return 0;
    }
    const panel_file& file = read.value();

    pugi::xml_document document;
    fuzzCheck(static_cast<bool>(document.load_buffer(bytes.data(), bytes.size())),
              "a file that pugixml cannot read reads ok");
    const pugi::xml_node root = document.document_element();
    fuzzCheck(std::string_view(root.name()) == "panel", "a file without <panel> reads ok");
    std::vector<pugi::xml_node> controls;
    std::vector<pugi::xml_node> wires;
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        const std::string_view name = node.name();
        if (name == "control") {
            controls.push_back(node);
        } else if (name == "wire") {
            wires.push_back(node);
        } else {
            fuzzFailure("a file with <" + printable(name) + "> reads ok");
        }
    }
    fuzzCheck(controls.size() == file.controls().size(), "not every <control> is a control");
    fuzzCheck(wires.size() == file.wires().size(), "not every <wire> is a wire");
    std::set<std::string> ids;
    for (std::size_t i = 0; i < controls.size(); ++i)
        checkControl(file.controls()[i], controls[i], ids);
    for (std::size_t i = 0; i < wires.size(); ++i) checkWire(file.wires()[i], wires[i]);
    return 0;
}
