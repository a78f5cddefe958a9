// list_control.h: a list box of text rows (a ';' in a row separates its columns when shown).
// Texts it reads (TP):
//   add=T            appends row T, or inserts it in order while sorted
//   clear            (also clear= and clear=<anything>) removes every row
//   sort=true|false  sorts the rows now and keeps them sorted | keeps the order as it is
//   selected=none|next|previous|N          selects nothing, the next or previous row, row N
//   selected.id=N                          selects row N
//   selected.text.begins|exact|contains=T  selects the first row that begins with, is, or
//                                          contains T; none when no row does
//   replace.id.N=T   row N becomes T         removeRow=N   removes row N
//   remove.text.begins.all=T, remove.text.exact.all=T      remove every such row
// Rows count from 0; a row number outside the list selects nothing and changes nothing else.
// Sorting compares bytes. Other properties (font.size, statesheet, ...) are stored. TG answers
// selectedindex (-1 for none), count, row.N and text (the selected row). A selection that moves
// to a row, by the operator or by a text, gives the event "selection.<row>=<row text>".
// Host thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/panel/control.h"

class list_control final : public control {
public:
    explicit list_control(const control_description& description);

    std::optional<std::string> put(std::string_view text) override;
    std::string get(std::string_view property) const override;
    std::vector<std::pair<std::string, std::string>> describe() const override;

    const std::vector<std::string>& rows() const { return m_rows; }
    int selectedRow() const { return m_selected; }
    bool isSorted() const { return m_sorted; }
    // The revision of the last change to the rows themselves; a change of the selection alone
    // moves revision() but not this, so a front end sends thousands of rows only when they change.
    uint64_t rowsRevision() const { return m_rowsRevision; }

    // The operator picks row: it becomes the selection and gives its event even when it was
    // selected already; nullopt for a row outside the list.
    std::optional<std::string> pick(int row);

private:
    // Selects row (-1 for none); the event when the selection moved to a row.
    std::optional<std::string> select(int row);
    std::optional<std::string> selectFirst(std::string_view text,
                                           bool (*matches)(std::string_view, std::string_view));
    void removeIf(std::string_view text, bool (*matches)(std::string_view, std::string_view));
    void removeAt(int row);
    void sortRows();
    std::string selectionEvent() const;
    void rowsChanged();

    std::vector<std::string> m_rows;
    int m_selected = -1;
    bool m_sorted = false;
    uint64_t m_rowsRevision = revision();
};
