// control.h: one control of a loaded panel, as the panel host keeps it: its id, class, geometry,
// whether it is enabled and shown, and its properties. This base class is the whole of a label,
// a progress bar and an error control (properties are only stored and read back); buttons, list
// boxes, keyboards and child components derive from it. Host thread only.
//
// Every change to what a control shows (a property, enabled, shown) gives it the next number of
// one process-wide count, its revision, so a front end finds what changed since it last looked
// by comparing numbers instead of texts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct control_description;

enum class control_kind { button, label, listbox, keyboard, progress, component, error };

class control {
public:
    control(const control_description& description, control_kind kind);
    // An error control in place of description's control, showing reason.
    control(const control_description& description, std::string reason);
    virtual ~control() = default;
    control(const control&) = delete;
    control& operator=(const control&) = delete;

    // The control for description; nullptr for a class the host does not know. "orvo_control",
    // the generic control components create with CC, is a button.
    static std::unique_ptr<control> create(const control_description& description);
    // The class name of kind, as panel files write it.
    static const char* className(control_kind kind);

    const std::string& id() const { return m_id; }
    control_kind kind() const { return m_kind; }
    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    bool isEnabled() const { return m_enabled; }
    bool isShown() const { return m_shown; }
    void setEnabled(bool enabled);
    void setShown(bool shown);

    // The count's number at this control's last change (its creation included).
    uint64_t revision() const { return m_revision; }
    // The next number of the process-wide count; panels take theirs from it too. Host thread.
    static uint64_t nextRevision();
    // The number given out last.
    static uint64_t latestRevision();

    // TP on this control: "property=value" sets a property; a text without "=" sets the text,
    // unless the class reads it as a command of its own (a list box's "clear"). Returns the event
    // the change gives, if any (a list box whose selection moved to a row).
    virtual std::optional<std::string> put(std::string_view text);
    // TG: the value of property, empty when it was never set. "enabled" and "shown" answer
    // "true" or "false" unless set as properties.
    virtual std::string get(std::string_view property) const;
    // Every property with its value, sorted by name, for dumps and the front end.
    virtual std::vector<std::pair<std::string, std::string>> describe() const;
    // The properties as set, without what a class adds to describe() (a list box's rows).
    const std::map<std::string, std::string, std::less<>>& properties() const {
        return m_properties;
    }

protected:
    void setProperty(std::string_view name, std::string_view value);
    // Marks a change that setProperty, setEnabled and setShown do not see (a list box's rows).
    void touch() { m_revision = nextRevision(); }

    std::map<std::string, std::string, std::less<>> m_properties;

private:
    std::string m_id;
    control_kind m_kind;
    int m_x;
    int m_y;
    int m_width;
    int m_height;
    bool m_enabled;
    bool m_shown;
    uint64_t m_revision;
};
