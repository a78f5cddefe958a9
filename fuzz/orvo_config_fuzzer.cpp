// Feeds the XML configuration reader (orvo_config) an address and the file of its set. Input:
// the address ("instances.rtr_main"), a zero byte, then the bytes of {set}.xml in the system
// folder that QD_ROOT and QD_SYSTEM name. What it reads must be what pugixml finds in the same
// bytes by the documented walk: the set's root element, then for each further name of the address
// the first child element with that id; its attributes and its child elements' attributes, in file
// order.
#include <stdlib.h>  // for setenv

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/strings/orvo_config.h"
#include "platform/strings/orvo_string.h"

namespace {

using attribute_list = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kConfigFolder = "sys/config/system/";

const scratch_folder& folder() {
    static const scratch_folder* created = [] {
        auto* made = new scratch_folder;
        setenv("QD_ROOT", made->path().c_str(), 1);
        setenv("QD_SYSTEM", "sys", 1);
        return made;
    }();
    return *created;
}

std::vector<std::string> addressParts(std::string_view address) {
    std::vector<std::string> parts;
    if (address.empty()) return parts;
    while (true) {
        const std::size_t dot = address.find('.');
        parts.emplace_back(address.substr(0, dot));
        if (dot == std::string_view::npos) break;
        address.remove_prefix(dot + 1);
    }
    return parts;
}

// A set name that this run may use as a file name in the configuration folder.
bool isFileName(const std::string& set) {
    return !set.empty() && set.size() < 200 &&
           set.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

attribute_list attributesOf(const pugi::xml_node& element) {
    attribute_list found;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        found.emplace_back(attribute.name(), attribute.value());
    }
    return found;
}

// The first value of name, as a lookup by name sees it.
std::string firstValue(const attribute_list& attributes, const std::string& name) {
    for (const auto& [attributeName, value] : attributes) {
        if (attributeName == name) return value;
    }
    return "";
}

// The entry as the documented walk finds it; nothing when it is not there.
bool expectedEntry(const std::string& contents, const std::vector<std::string>& parts,
                   attribute_list& attributes, std::vector<attribute_list>& children) {
    pugi::xml_document document;
    if (!document.load_buffer(contents.data(), contents.size())) return false;
    pugi::xml_node entry = document.document_element();
    for (std::size_t i = 1; i < parts.size() && entry; ++i) {
        pugi::xml_node found;
        for (const pugi::xml_node& child : entry.children()) {
            const pugi::xml_attribute id = child.attribute("id");
            if (child.type() == pugi::node_element && id && parts[i] == id.value()) {
                found = child;
                break;
            }
        }
        entry = found;
    }
    if (!entry) return false;
    attributes = attributesOf(entry);
    for (const pugi::xml_node& child : entry.children()) {
        if (child.type() == pugi::node_element) children.push_back(attributesOf(child));
    }
    return true;
}

void checkAttributes(const orvo_config& config, const attribute_list& attributes, bool ofChild) {
    for (const auto& [name, value] : attributes) {
        const orvo_string read = ofChild ? config.childAttr(name) : config.attr(name);
        if (read.str() != firstValue(attributes, name)) {
            fuzzFailure("attribute " + printable(name) + " reads as \"" + printable(read.str()) +
                        "\", not \"" + printable(firstValue(attributes, name)) + "\"");
        }
    }
    const orvo_string absent = ofChild ? config.childAttr("\x01none") : config.attr("\x01none");
    fuzzCheck(absent.isEmpty(), "a missing attribute is not empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> fields = inputFields(inputText(data, size), 2);
    const std::string address(fields[0]);
    const std::string contents(fields.size() > 1 ? fields[1] : "");
    const std::vector<std::string> parts = addressParts(address);
    const std::string set = parts.empty() ? "" : parts[0];

    const std::string file =
        std::string(kConfigFolder) + (isFileName(set) ? set : std::string("instances")) + ".xml";
    folder().write(file, contents);
    const orvo_config config{orvo_string(address)};
    folder().remove(file);

    attribute_list attributes;
    std::vector<attribute_list> children;
    const bool exists = isFileName(set) && expectedEntry(contents, parts, attributes, children);
    if (config.isValid() != exists) {
        fuzzFailure("isValid is " + std::string(config.isValid() ? "true" : "false") + " for \"" +
                    printable(address) + "\"");
    }

    orvo_config walked{orvo_string(address)};  // the file is gone: a new view finds nothing
    fuzzCheck(!walked.isValid() && !walked.isChildValid() && walked.attr("id").isEmpty(),
              "a view of a missing file is not empty");

    if (!exists) {
        fuzzCheck(!config.isChildValid() && config.attr("id").isEmpty(),
                  "an invalid view has content");
        return 0;
    }
    checkAttributes(config, attributes, false);
    orvo_config cursor = config;
    for (const attribute_list& child : children) {
        fuzzCheck(cursor.isChildValid(), "fewer children than the element has");
        checkAttributes(cursor, child, true);
        cursor.nextChild();
    }
    fuzzCheck(!cursor.isChildValid(), "more children than the element has");
    cursor.nextChild();
    fuzzCheck(!cursor.isChildValid() && cursor.childAttr("id").isEmpty(),
              "the cursor came back past the last child");
    return 0;
}
