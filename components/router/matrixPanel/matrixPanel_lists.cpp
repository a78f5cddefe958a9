// The source and destination lists of the XY panel: filling them from the router's button-name
// databases, sorting, and selecting an entry by number, by name or with the jump keys.
#include "components/router/matrixPanel/matrixPanel.h"

namespace {

// The controls of panel 1 that belong to one side.
struct side_controls {
    const char* list;
    const char* number;
    const char* name;
    const char* sortToggle;
    const char* jumpKey;
    int buttonDatabase;
};

constexpr side_controls kSourceControls{"sources",    "sourceNo",      "takeSource",
                                        "sortSource", "sourceJump_%1", 0};
constexpr side_controls kDestControls{"dests", "destNo", "takeDest", "sortDest", "destJump_%1", 1};

constexpr int kJumpKeys = 11;
constexpr const char* kJumpGroups = "AB,CD,EFG,HIJ,KL,MN,OP,QR,ST,UV,WXYZ";

const side_controls& controlsOf(bool isSource) {
    return isSource ? kSourceControls : kDestControls;
}

orvo_string fourDigits(int index) { return orvo_string(index, '0', 4); }

}  // namespace

void matrixPanel::fillSourceList(list_selection selection) {
    const bool keep = selection == list_selection::keep;
    orvo_string kept;
    if (keep) textGet("selectedindex", "1", "sources", kept);
    textPut("sort", "false", "1", "sources");
    textPut("clear", "1", "sources");
    textPut("text", "", "1", "sourceNo");
    textPut("source", "0", "1", "pti");
    textPut("text", "", "1", "takeSource");
    // Cleared even when the highlight is kept.
    m_selectedSource = 0;
    addPorts("sources", 0, m_sourceAlpha);
    textPut("sort", m_sourceAlpha ? "true" : "false", "1", "sources");
    if (keep) textPut("selected.id", kept, "1", "sources");
}

void matrixPanel::fillDestList(list_selection selection) {
    const bool keep = selection == list_selection::keep;
    m_buildingDests = true;
    orvo_string kept;
    if (keep) {
        textGet("selectedindex", "1", "dests", kept);
    } else {
        textPut("text", "", "1", "destNo");
        m_selectedDest = 0;
        textPut("text", "", "1", "takeDest");
    }
    textPut("sort", "false", "1", "dests");
    textPut("clear", "1", "dests");
    addPorts("dests", 1, m_destAlpha);
    textPut("sort", m_destAlpha ? "true" : "false", "1", "dests");
    if (keep) {
        textPut("selected.id", kept, "1", "dests");
        textPut("text", portName(1, m_selectedDest), "1", "takeDest");
    }
    m_buildingDests = false;
}

void matrixPanel::addPorts(const orvo_string& list, int database, bool isAlpha) {
    const int size = getDatabaseSize(m_routerDevice, database);
    // One row text for every port, so that a row costs no strings of its own.
    orvo_string row;
    for (int index = 1; index <= size; ++index) {
        orvo_string name = portName(database, index);
        if (database == kDestControls.buttonDatabase) name.replace('\'', '`');
        if (!m_showUnused && name.startsWith("N_U_")) continue;
        if (isAlpha) {
            textPut("add", name, "1", list);
            continue;
        }
        // Numbering stays the database index, also when unused ports are left out.
        row = fourDigits(index);
        row += ' ';
        row += name;
        textPut("add", row, "1", list);
    }
}

void matrixPanel::highlight(port_side side, int index) {
    const side_controls& controls = controlsOf(side == port_side::source);
    if (alphaOf(side)) {
        textPut("selected.text.exact", portName(controls.buttonDatabase, index), "1",
                controls.list);
    } else {
        textPut("selected.text.begins", fourDigits(index), "1", controls.list);
    }
}

void matrixPanel::numpadSelect(port_side side) {
    if (m_numpadValue <= 0) return;
    const bool isSource = side == port_side::source;
    const side_controls& controls = controlsOf(isSource);
    int& selected = isSource ? m_selectedSource : m_selectedDest;
    if (m_numpadValue != selected) {
        selected = 0;
        textPut("text", "", "1", controls.number);
        textPut("text", "", "1", controls.name);
        if (isSource) textPut("source", "0", "1", "pti");
        highlight(side, m_numpadValue);
    }
    m_numpadValue = 0;
    textPut("text", "", "1", "lblNumpad");
}

void matrixPanel::jump(port_side side, const orvo_string& control) {
    if (!alphaOf(side)) return;
    const char* list = controlsOf(side == port_side::source).list;
    orvo_string letters;
    textGet("text", "1", control, letters);
    for (const char letter : letters.str()) {
        textPut("selected.text.begins", orvo_string() + letter, "1", list);
        orvo_string selected;
        textGet("selectedindex", "1", list, selected);
        // A list that found nothing answers a negative index.
        if (selected.toInt() >= 0) return;
    }
}

void matrixPanel::toggleSort(port_side side) {
    bool& isAlpha = alphaOf(side);
    const side_controls& controls = controlsOf(side == port_side::source);
    isAlpha = !isAlpha;
    textPut("text", isAlpha ? "NUMERIC|SORT" : "ALPHA|SORT", "1", controls.sortToggle);
    const orvo_stringlist groups(isAlpha ? kJumpGroups : "", ',');
    for (int key = 1; key <= kJumpKeys; ++key) {
        textPut("text", groups[key - 1], "1", orvo_string(controls.jumpKey).arg(key));
    }
    if (side == port_side::source) {
        fillSourceList(list_selection::reset);
    } else {
        fillDestList(list_selection::reset);
    }
}

orvo_string matrixPanel::portName(int database, int index) {
    orvo_string name;
    routerName(m_routerDevice, database, index, name);
    return name;
}

orvo_string matrixPanel::details(int hardwareDatabase, int softDatabase, int index) {
    // Read one after the other: the hardware name is asked for first.
    const orvo_string hardware = oneLine(portName(hardwareDatabase, index));
    const orvo_string soft = oneLine(portName(softDatabase, index));
    orvo_string line = hardware + " - " + soft;
    return line.replace("!!!", " ");
}

orvo_string matrixPanel::oneLine(orvo_string name) { return name.replace('|', ' '); }
