#include "host/panel/list_control.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/panel/panel_file.h"

namespace {

using texts = std::vector<std::string>;

list_control makeList() {
    control_description description;
    description.id = "list";
    description.className = "listbox";
    return list_control(description);
}

struct list_case {
    const char* name;
    texts puts;             // sent in order
    texts rows;             // the rows afterwards
    int selected;           // selectedindex afterwards
    const char* lastEvent;  // the event of the last text; null for none
};

const list_case kListCases[] = {
    {"add appends in order", {"add=b", "add=a"}, {"b", "a"}, -1, nullptr},
    {"sort sorts now and keeps adding in order",
     {"add=0003 C", "add=0001 A", "sort=true", "add=0002 B"},
     {"0001 A", "0002 B", "0003 C"},
     -1,
     nullptr},
    {"sort=false keeps the order and appends",
     {"add=b", "add=a", "sort=true", "sort=false", "add=0"},
     {"a", "b", "0"},
     -1,
     nullptr},
    {"clear in every form",
     {"add=a", "clear", "add=b", "clear=", "add=c", "clear=clear"},
     {},
     -1,
     nullptr},
    {"selected.id selects a row",
     {"add=a", "add=b", "selected.id=1"},
     {"a", "b"},
     1,
     "selection.1=b"},
    {"a row outside selects nothing",
     {"add=a", "selected.id=0", "selected.id=5"},
     {"a"},
     -1,
     nullptr},
    {"selecting the selected row again gives no event",
     {"add=a", "selected=0", "selected.id=0"},
     {"a"},
     0,
     nullptr},
    {"next from none is the first row",
     {"add=a", "add=b", "selected=next"},
     {"a", "b"},
     0,
     "selection.0=a"},
    {"next at the last row stays",
     {"add=a", "add=b", "selected=1", "selected=next"},
     {"a", "b"},
     1,
     nullptr},
    {"previous",
     {"add=a", "add=b", "selected=1", "selected=previous"},
     {"a", "b"},
     0,
     "selection.0=a"},
    {"previous from none does nothing", {"add=a", "selected=previous"}, {"a"}, -1, nullptr},
    {"none", {"add=a", "selected=0", "selected=none"}, {"a"}, -1, nullptr},
    {"begins",
     {"add=0007 CAM", "add=0012 VT", "selected.text.begins=0012"},
     {"0007 CAM", "0012 VT"},
     1,
     "selection.1=0012 VT"},
    {"begins without a match selects nothing",
     {"add=ab", "selected=0", "selected.text.begins=x"},
     {"ab"},
     -1,
     nullptr},
    {"exact is the whole row",
     {"add=CAM 1", "add=CAM", "selected.text.exact=CAM"},
     {"CAM 1", "CAM"},
     1,
     "selection.1=CAM"},
    {"contains",
     {"add=00012 MIC", "add=00013 VT", "selected.text.contains=VT"},
     {"00012 MIC", "00013 VT"},
     1,
     "selection.1=00013 VT"},
    {"replace.id changes one row in place",
     {"add=a", "add=b", "replace.id.0=z"},
     {"z", "b"},
     -1,
     nullptr},
    {"replace.id outside changes nothing",
     {"add=a", "replace.id.3=z", "replace.id.x=z"},
     {"a"},
     -1,
     nullptr},
    {"removeRow moves the selection with its row",
     {"add=a", "add=b", "add=c", "selected=2", "removeRow=0"},
     {"b", "c"},
     1,
     nullptr},
    {"removing the selected row selects nothing",
     {"add=a", "add=b", "selected=1", "removeRow=1"},
     {"a"},
     -1,
     nullptr},
    {"remove begins all",
     {"add=N_U_1", "add=CAM", "add=N_U_2", "remove.text.begins.all=N_U_"},
     {"CAM"},
     -1,
     nullptr},
    {"remove exact all",
     {"add=a", "add=ab", "add=a", "remove.text.exact.all=a"},
     {"ab"},
     -1,
     nullptr},
    {"sorting keeps the selected row selected",
     {"add=b", "add=a", "selected=0", "sort=true"},
     {"a", "b"},
     1,
     nullptr},
    {"a row text keeps dots and equals signs",
     {"add=x.y=z", "selected=0"},
     {"x.y=z"},
     0,
     "selection.0=x.y=z"},
};

TEST(ListControl, ReadsEveryListText) {
    for (const list_case& c : kListCases) {
        SCOPED_TRACE(c.name);
        list_control list = makeList();
        std::optional<std::string> event;
        for (const std::string& text : c.puts) event = list.put(text);
        EXPECT_EQ(list.rows(), c.rows);
        EXPECT_EQ(list.selectedRow(), c.selected);
        EXPECT_EQ(event, c.lastEvent ? std::optional<std::string>(c.lastEvent) : std::nullopt);
    }
}

TEST(ListControl, AnswersItsReadableProperties) {
    list_control list = makeList();
    list.put("add=0001 A");
    list.put("add=0002 B;x");
    list.put("font.size=14");
    EXPECT_EQ(list.get("count"), "2");
    EXPECT_EQ(list.get("selectedindex"), "-1");
    EXPECT_EQ(list.get("text"), "");
    EXPECT_EQ(list.get("row.1"), "0002 B;x");
    EXPECT_EQ(list.get("row.2"), "");
    EXPECT_EQ(list.get("font.size"), "14");
    list.put("selected=1");
    EXPECT_EQ(list.get("selectedindex"), "1");
    EXPECT_EQ(list.get("text"), "0002 B;x");
}

TEST(ListControl, APickAlwaysGivesItsEvent) {
    list_control list = makeList();
    list.put("add=a");
    EXPECT_EQ(list.pick(0), "selection.0=a");
    EXPECT_EQ(list.pick(0), "selection.0=a");
    EXPECT_EQ(list.pick(1), std::nullopt);
    EXPECT_EQ(list.pick(-1), std::nullopt);
    EXPECT_EQ(list.selectedRow(), 0);
}

}  // namespace
