// panel_file.h: what a panel file (*.orvo_ui) says, read from its XML: the panel's controls in
// file order (id, class, geometry, properties; for a child component its library, panel folder
// and parameters) and its wires, which turn one control's events into texts for its siblings.
// The format is described in docs/panel_files.md. Files are outside input: anything the format
// does not allow refuses the whole file with one reason.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/panel/wire_template.h"
#include "platform/win32/result.h"

struct control_description {
    std::string id;
    std::string className;  // as written; the host decides whether it knows it
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool enabled = true;
    bool shown = true;
    bool reportsPressAndRelease = false;  // buttons: press_release="true"
    // Every other attribute, in file order: the control's first properties.
    std::vector<std::pair<std::string, std::string>> properties;
    // Class component: the deliverable, the panel folder handed to it (the library name unless
    // folder= says otherwise) and its parent texts in order.
    std::string library;
    std::string folder;
    std::vector<std::string> parameters;
};

struct wire_description {
    std::string from;                   // id, "prefix*" or "*"
    std::string event;                  // the event's command; empty for any
    std::optional<std::string> value;   // the event's value must be exactly this
    std::string send;                   // id, "prefix*", "*", "{from}" or "@mark"; empty: none
    bool others = false;                // leave the sender out of send
    std::optional<wire_template> text;  // what send gets; present exactly when send is
    std::string mark;                   // remembers the sender under this name
    std::string navigate;               // panel file to show in the main view
};

class panel_file final {
public:
    // Reads the file at path; a missing or unreadable file, bad XML or anything the format does
    // not allow fails with the reason (the caller reports it once).
    static result<panel_file> read(const std::filesystem::path& path);
    // The same for XML text in memory.
    static result<panel_file> parse(std::string_view xml);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The panel's description attribute: one line for the panel list of the front end.
    const std::string& description() const { return m_description; }
    const std::vector<control_description>& controls() const { return m_controls; }
    const std::vector<wire_description>& wires() const { return m_wires; }

private:
    int m_width = 0;
    int m_height = 0;
    std::string m_description;
    std::vector<control_description> m_controls;
    std::vector<wire_description> m_wires;
};

// True when id matches pattern: the same text, "prefix*" for ids that begin with prefix, or "*".
bool matchesControlPattern(std::string_view pattern, std::string_view id);

// True for a deliverable name a panel file may load: letters, digits and '_', at most 64.
bool isDeliverableName(std::string_view name);
