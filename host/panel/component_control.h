// component_control.h: the place of a child component on a panel. The panel host sends the
// control's TP texts to the child as parent texts and answers TG by asking the child with
// return=<property>; this object only says which component sits here (none when it could not
// be created: the host then puts an error control in its place). Host thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/panel/control.h"

class component_control final : public control {
public:
    explicit component_control(const control_description& description);

    const std::string& library() const { return m_library; }
    const std::string& folder() const { return m_folder; }
    const std::vector<std::string>& parameters() const { return m_parameters; }
    // The parameter name=value given last for name; empty when none (wires read these as
    // {from.name}).
    std::string parameter(std::string_view name) const;

    // The child's serial number in the panel host; 0 until created.
    uint64_t child() const { return m_child; }
    void setChild(uint64_t child) { m_child = child; }

    std::vector<std::pair<std::string, std::string>> describe() const override;

private:
    std::string m_library;
    std::string m_folder;
    std::vector<std::string> m_parameters;
    uint64_t m_child = 0;
};
