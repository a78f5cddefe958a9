#include "host/panel/panel.h"

#include <utility>

panel::panel(std::string id, std::string file, std::vector<wire_description> wires)
    : m_id(std::move(id)),
      m_file(std::move(file)),
      m_serial(control::nextRevision()),
      m_revision(m_serial),
      m_wires(std::move(wires)) {}

void panel::markChanged() { m_revision = control::nextRevision(); }

void panel::setSize(int width, int height) {
    m_width = width;
    m_height = height;
    m_revision = control::nextRevision();
}

void panel::setPopup(int x, int y) {
    m_isPopup = true;
    m_popupX = x;
    m_popupY = y;
    m_revision = control::nextRevision();
}

bool panel::add(std::unique_ptr<control> item) {
    if (find(item->id()) != nullptr) return false;
    m_controls.push_back(std::move(item));
    return true;
}

bool panel::replace(std::unique_ptr<control> item) {
    for (std::unique_ptr<control>& existing : m_controls) {
        if (existing->id() == item->id()) {
            existing = std::move(item);
            return true;
        }
    }
    return false;
}

control* panel::find(std::string_view id) const {
    for (const std::unique_ptr<control>& item : m_controls) {
        if (item->id() == id) return item.get();
    }
    return nullptr;
}

std::vector<std::string> panel::idsBeginningWith(std::string_view prefix) const {
    std::vector<std::string> ids;
    for (const std::unique_ptr<control>& item : m_controls) {
        if (std::string_view(item->id()).substr(0, prefix.size()) == prefix) {
            ids.push_back(item->id());
        }
    }
    return ids;
}

std::vector<std::string> panel::targets(const wire_description& wire,
                                        std::string_view sender) const {
    std::vector<std::string> ids;
    if (wire.send == "{from}") {
        if (!wire.others && find(sender) != nullptr) ids.emplace_back(sender);
        return ids;
    }
    if (!wire.send.empty() && wire.send.front() == '@') {
        const auto marked = m_marks.find(wire.send.substr(1));
        if (marked != m_marks.end() && find(marked->second) != nullptr &&
            !(wire.others && marked->second == sender)) {
            ids.push_back(marked->second);
        }
        return ids;
    }
    for (const std::unique_ptr<control>& item : m_controls) {
        if (wire.others && item->id() == sender) continue;
        if (matchesControlPattern(wire.send, item->id())) ids.push_back(item->id());
    }
    return ids;
}
