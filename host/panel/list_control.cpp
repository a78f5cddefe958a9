#include "host/panel/list_control.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "host/panel/panel_file.h"
#include "platform/win32/name_value.h"

namespace {

// A row number as the texts write it; nullopt when it is not a whole number.
std::optional<int> rowNumber(std::string_view text) {
    int value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

bool begins(std::string_view row, std::string_view text) {
    return row.substr(0, text.size()) == text;
}
bool isExactly(std::string_view row, std::string_view text) { return row == text; }
bool contains(std::string_view row, std::string_view text) {
    return row.find(text) != std::string_view::npos;
}

}  // namespace

list_control::list_control(const control_description& description)
    : control(description, control_kind::listbox) {}

std::optional<std::string> list_control::put(std::string_view text) {
    const std::optional<name_value> split = splitNameValue(text);
    const std::string_view name = split ? split->name : text;
    const std::string_view value = split ? split->value : std::string_view();

    if (name == "add") {
        rowsChanged();
        if (!m_sorted) {
            m_rows.emplace_back(value);
            return std::nullopt;
        }
        const auto at =
            std::upper_bound(m_rows.begin(), m_rows.end(), value,
                             [](std::string_view a, const std::string& b) { return a < b; });
        const int row = static_cast<int>(at - m_rows.begin());
        m_rows.emplace(at, value);
        if (m_selected >= row) ++m_selected;
        return std::nullopt;
    }
    if (name == "clear") {
        rowsChanged();
        m_rows.clear();
        m_selected = -1;
        return std::nullopt;
    }
    if (name == "sort") {
        m_sorted = value == "true";
        if (m_sorted) sortRows();
        return std::nullopt;
    }
    if (name == "selected") {
        if (value == "none") return select(-1);
        if (value == "next") {
            return m_selected + 1 < static_cast<int>(m_rows.size()) ? select(m_selected + 1)
                                                                    : std::nullopt;
        }
        if (value == "previous") return m_selected > 0 ? select(m_selected - 1) : std::nullopt;
        return select(rowNumber(value).value_or(-1));
    }
    if (name == "selected.id") return select(rowNumber(value).value_or(-1));
    if (name == "selected.text.begins") return selectFirst(value, begins);
    if (name == "selected.text.exact") return selectFirst(value, isExactly);
    if (name == "selected.text.contains") return selectFirst(value, contains);
    if (name.substr(0, 11) == "replace.id.") {
        const std::optional<int> row = rowNumber(name.substr(11));
        if (row && *row >= 0 && *row < static_cast<int>(m_rows.size())) {
            rowsChanged();
            m_rows[*row] = value;
            if (m_sorted) sortRows();
        }
        return std::nullopt;
    }
    if (name == "removeRow") {
        const std::optional<int> row = rowNumber(value);
        if (row) removeAt(*row);
        return std::nullopt;
    }
    if (name == "remove.text.begins.all") {
        removeIf(value, begins);
        return std::nullopt;
    }
    if (name == "remove.text.exact.all") {
        removeIf(value, isExactly);
        return std::nullopt;
    }
    return control::put(text);
}

std::string list_control::get(std::string_view property) const {
    if (property == "selectedindex") return std::to_string(m_selected);
    if (property == "count") return std::to_string(m_rows.size());
    if (property == "text") return m_selected >= 0 ? m_rows[m_selected] : std::string();
    if (property.substr(0, 4) == "row.") {
        const std::optional<int> row = rowNumber(property.substr(4));
        if (row && *row >= 0 && *row < static_cast<int>(m_rows.size())) return m_rows[*row];
        return "";
    }
    return control::get(property);
}

std::vector<std::pair<std::string, std::string>> list_control::describe() const {
    std::vector<std::pair<std::string, std::string>> properties = control::describe();
    properties.emplace_back("count", std::to_string(m_rows.size()));
    properties.emplace_back("selectedindex", std::to_string(m_selected));
    for (size_t row = 0; row < m_rows.size(); ++row) {
        properties.emplace_back("row." + std::to_string(row), m_rows[row]);
    }
    return properties;
}

std::optional<std::string> list_control::pick(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return std::nullopt;
    m_selected = row;
    touch();
    return selectionEvent();
}

std::optional<std::string> list_control::select(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) row = -1;
    const bool moved = row != m_selected;
    m_selected = row;
    if (moved) touch();
    if (!moved || row < 0) return std::nullopt;
    return selectionEvent();
}

std::optional<std::string> list_control::selectFirst(std::string_view text,
                                                     bool (*matches)(std::string_view,
                                                                     std::string_view)) {
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (matches(m_rows[row], text)) return select(static_cast<int>(row));
    }
    return select(-1);
}

void list_control::removeIf(std::string_view text,
                            bool (*matches)(std::string_view, std::string_view)) {
    for (int row = static_cast<int>(m_rows.size()) - 1; row >= 0; --row) {
        if (matches(m_rows[row], text)) removeAt(row);
    }
}

void list_control::removeAt(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
    rowsChanged();
    m_rows.erase(m_rows.begin() + row);
    if (m_selected == row) {
        m_selected = -1;
    } else if (m_selected > row) {
        --m_selected;
    }
}

void list_control::sortRows() {
    rowsChanged();
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_rows[a] < m_rows[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(m_rows.size());
    int selected = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (static_cast<int>(order[i]) == m_selected) selected = static_cast<int>(i);
        sorted.push_back(std::move(m_rows[order[i]]));
    }
    m_rows = std::move(sorted);
    m_selected = selected;
}

void list_control::rowsChanged() {
    touch();
    m_rowsRevision = revision();
}

std::string list_control::selectionEvent() const {
    return "selection." + std::to_string(m_selected) + "=" + m_rows[m_selected];
}
