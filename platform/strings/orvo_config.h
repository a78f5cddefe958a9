// orvo_config.h: the platform's configuration library, a read-only view of one configuration
// entry. Components and the framework read instance types, object settings and workstation names
// through it. The entry is read once, when the view is made; a missing or unreadable entry gives
// an invalid view whose every answer is empty.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/strings/orvo_string.h"

class orvo_config {
public:
    // Reads the entry at address "set.id.id...": the set is the file
    // {QD_ROOT}\{QD_SYSTEM}\config\system\{set}.xml, the set name alone is its root element, and
    // each further id walks to the first child element with that id. A file that cannot be read or
    // parsed writes one debug line; every other failure is silent.
    explicit orvo_config(const orvo_string& address);

    // The system's configuration folder {QD_ROOT}\{QD_SYSTEM}\config\system in Windows form,
    // where the configuration sets and the device ini files live; empty when either variable is
    // unset or empty.
    static orvo_string systemFolder();

    // True when the entry exists.
    bool isValid() const;
    // The entry's attribute called name; empty when the entry or the attribute is missing.
    orvo_string attr(const orvo_string& name) const;

    // True while the child cursor, which starts on the entry's first child element, is on a child.
    bool isChildValid() const;
    // The current child's attribute called name; empty when the cursor is past the last child or
    // the attribute is missing.
    orvo_string childAttr(const orvo_string& name) const;
    // Moves the cursor to the next child in file order; past the last child it stays invalid.
    void nextChild();

private:
    using attributes = std::vector<std::pair<orvo_string, orvo_string>>;

    bool m_isValid = false;
    attributes m_attributes;
    std::vector<attributes> m_children;
    std::size_t m_childIndex = 0;
};
