#include "platform/strings/orvo_config.h"

#include <cstdlib>
#include <string>

#include <pugixml.hpp>

#include "platform/strings/orvo_stringlist.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/path_mapping.h"
#include "platform/win32/whole_file.h"

namespace {

// The same type as orvo_config::attributes, named here for the helpers.
using attribute_list = std::vector<std::pair<orvo_string, orvo_string>>;

void reportUnreadable(const std::string& path, const pugi::xml_parse_result& result) {
    const std::string line = "orvo_config: cannot read \"" + path + "\": " + result.description() +
                             " at offset " + std::to_string(result.offset) + "\n";
    OutputDebugStringA(line.c_str());
}

bool isUsableSetName(const std::string& name) {
    // The set name becomes a file name, so it must not reach into another folder or be cut short.
    return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

pugi::xml_node childWithId(const pugi::xml_node& parent, const std::string& id) {
    for (const pugi::xml_node& child : parent.children()) {
        if (child.type() != pugi::node_element) continue;
        const pugi::xml_attribute childId = child.attribute("id");
        if (childId && id == childId.value()) return child;
    }
    return pugi::xml_node();
}

attribute_list attributesOf(const pugi::xml_node& element) {
    attribute_list copied;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        copied.emplace_back(attribute.name(), attribute.value());
    }
    return copied;
}

orvo_string lookUp(const attribute_list& from, const orvo_string& name) {
    for (const auto& [attributeName, value] : from) {
        if (attributeName == name) return value;
    }
    return orvo_string();
}

}  // namespace

orvo_config::orvo_config(const orvo_string& address) {
    const orvo_stringlist parts(address, '.');
    if (parts.count() == 0 || !isUsableSetName(parts[0].str())) return;
    const orvo_string folder = systemFolder();
    if (folder.isEmpty()) return;

    const std::string path = mapWindowsPath((folder + "\\" + parts[0] + ".xml").str());
    std::string contents;
    const whole_file_read outcome = readWholeFile(path, contents);
    if (outcome == whole_file_read::missing) return;
    pugi::xml_document document;
    pugi::xml_parse_result result;
    if (outcome == whole_file_read::failed) {
        result.status = pugi::status_io_error;
        result.offset = 0;
    } else {
        result = document.load_buffer(contents.data(), contents.size());
    }
    if (!result) {
        reportUnreadable(path, result);
        return;
    }

    pugi::xml_node entry = document.document_element();
    for (int i = 1; i < parts.count() && entry; ++i) entry = childWithId(entry, parts[i].str());
    if (!entry) return;

    m_isValid = true;
    m_attributes = attributesOf(entry);
    for (const pugi::xml_node& child : entry.children()) {
        if (child.type() == pugi::node_element) m_children.push_back(attributesOf(child));
    }
}

orvo_string orvo_config::systemFolder() {
    const char* root = std::getenv("QD_ROOT");
    const char* system = std::getenv("QD_SYSTEM");
    if (root == nullptr || system == nullptr || *root == '\0' || *system == '\0') return "";
    // Concatenated, not filled with arg: a folder name may itself contain "%2".
    return orvo_string(root) + "\\" + system + "\\config\\system";
}

bool orvo_config::isValid() const { return m_isValid; }

orvo_string orvo_config::attr(const orvo_string& name) const { return lookUp(m_attributes, name); }

bool orvo_config::isChildValid() const { return m_childIndex < m_children.size(); }

orvo_string orvo_config::childAttr(const orvo_string& name) const {
    return isChildValid() ? lookUp(m_children[m_childIndex], name) : orvo_string();
}

void orvo_config::nextChild() {
    if (isChildValid()) ++m_childIndex;
}
