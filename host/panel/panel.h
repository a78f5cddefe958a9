// panel.h: one panel a component (or the main view) has loaded from a panel file: its controls
// in file order, its wires and the marks its wires remember. Panels are numbered per owner:
// a component's own panel is "1", its popups "2" and up. Each panel takes a serial number from
// the controls' revision count when it is made, so a front end tells a panel loaded anew from the
// one it replaced. Host thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/panel/control.h"
#include "host/panel/panel_file.h"

class panel final {
public:
    panel(std::string id, std::string file, std::vector<wire_description> wires);
    panel(const panel&) = delete;
    panel& operator=(const panel&) = delete;

    const std::string& id() const { return m_id; }
    const std::string& file() const { return m_file; }
    // Unique in the process, and never below the revision of any control made before it.
    uint64_t serial() const { return m_serial; }
    // The revision of its last change of size or popup place (its creation included).
    uint64_t revision() const { return m_revision; }

    // Counts as a change, so a front end draws it again: a panel taken out of view with PR and
    // shown again holds nothing new, yet the view must learn it is back.
    void markChanged();

    // The size its file gives (0 when the file gives none).
    int width() const { return m_width; }
    int height() const { return m_height; }
    void setSize(int width, int height);

    // Popups (PP) remember where they were put.
    bool isPopup() const { return m_isPopup; }
    void setPopup(int x, int y);
    int popupX() const { return m_popupX; }
    int popupY() const { return m_popupY; }

    // Appends control; false (control dropped) when its id is taken.
    bool add(std::unique_ptr<control> item);
    // Puts item in the place of the control with the same id; false when there is none.
    bool replace(std::unique_ptr<control> item);
    // The control called id; null when there is none.
    control* find(std::string_view id) const;
    const std::vector<std::unique_ptr<control>>& controls() const { return m_controls; }
    // The ids that begin with prefix, in panel order (XI).
    std::vector<std::string> idsBeginningWith(std::string_view prefix) const;

    const std::vector<wire_description>& wires() const { return m_wires; }
    // The ids a wire's send names for an event of sender, in panel order: a pattern over the
    // panel's controls, "{from}" for the sender, "@mark" for the control remembered under mark.
    std::vector<std::string> targets(const wire_description& wire, std::string_view sender) const;
    void setMark(const std::string& name, const std::string& id) { m_marks[name] = id; }

private:
    std::string m_id;
    std::string m_file;
    uint64_t m_serial;
    uint64_t m_revision;
    int m_width = 0;
    int m_height = 0;
    bool m_isPopup = false;
    int m_popupX = 0;
    int m_popupY = 0;
    std::vector<std::unique_ptr<control>> m_controls;
    std::vector<wire_description> m_wires;
    std::map<std::string, std::string> m_marks;
};
