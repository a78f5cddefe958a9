#include "components/auxiliary/sound_roster/sound_roster.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/event_text.h"
#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr int kFirstIndex = 1;
constexpr int kLastIndex = 65536;
constexpr int kLoadTimer = 1;
constexpr int kDefaultJumpArea = 18;
constexpr int kLampCount = 9;

const orvo_string kPanel = "1";
const orvo_string kList = "list";
const orvo_string kAdd = "add";
const orvo_string kGrey = "#888888";
const orvo_string kLit = "#eeee77";
// Leg codes in lamp order: leg L lights Leg1, leg 6 lights Leg9.
const orvo_stringlist kLampLegs("L,R,M,1,2,3,4,5,6", ',');
const orvo_string kUnusedMark = "N_U_";
constexpr std::string_view kUnusedPrefixes[] = {"N_U_", "---", "!!!"};

// Asked for every listed index, so the prefixes are compared as fixed-length texts.
bool isUnused(const orvo_string& portName) {
    const std::string_view name = portName.str();
    if (name.empty()) return true;
    for (const std::string_view prefix : kUnusedPrefixes) {
        if (name.starts_with(prefix)) return true;
    }
    return false;
}

// Appends the five-digit key a numeric row starts with, as orvo_string(index, '0', 5) spells it,
// without building a string for it.
orvo_string& appendIndexKey(orvo_string& row, int index) {
    constexpr int kWidth = 5;
    if (index < 0) return row += orvo_string(index, '0', kWidth);
    char key[16];  // room for every int
    char* const end = key + sizeof key - 1;
    *end = '\0';
    char* first = end;
    for (auto value = static_cast<unsigned>(index); first == end || value != 0; value /= 10) {
        *--first = static_cast<char>('0' + value % 10);
    }
    while (end - first < kWidth) *--first = '0';
    return row += first;
}

orvo_string trueOrFalse(bool value) { return value ? "true" : "false"; }

// Whether a leg is one of the usable legs, asked for every index of a walk. Legs are mostly one
// character, answered from a table; others ask the list, and a repeat of the same text object
// (the name of every index without an entry) reuses the last answer. Valid while the list and
// the names it is asked about do not change.
class leg_filter final {
public:
    explicit leg_filter(const orvo_stringlist& usableLegs) : m_usableLegs(usableLegs) {
        for (const orvo_string& leg : usableLegs) {
            const std::string& text = leg.str();
            if (text.size() == 1) m_usableCharacters[static_cast<unsigned char>(text[0])] = true;
        }
    }

    bool allows(const orvo_string& leg) {
        const std::string& text = leg.str();
        if (text.size() == 1) return m_usableCharacters[static_cast<unsigned char>(text[0])];
        if (&leg != m_lastLeg) {
            m_lastLeg = &leg;
            m_lastAllowed = m_usableLegs.find(leg) >= 0;
        }
        return m_lastAllowed;
    }

private:
    const orvo_stringlist& m_usableLegs;
    bool m_usableCharacters[256] = {};
    const orvo_string* m_lastLeg = nullptr;
    bool m_lastAllowed = false;
};

// A range "first:last" of index ranges.
void rangeBounds(const orvo_string& range, int& first, int& last) {
    orvo_string firstText, lastText;
    range.split(':', firstText, lastText);
    first = firstText.toInt();
    last = lastText.toInt();
}

}  // namespace

sound_roster::sound_roster(orvo_host* host, const char* data)
    : orvo_script_helper(host, data), m_useableLegs("L,R,M,1,2,3,4,5,6,7,8", ',') {
    panelShow(kPanel, "sound_roster.orvo_ui");
}

void sound_roster::buttonCallback(buttonNotify* notify) {
    if (notify->panel() != kPanel) return;
    const orvo_string control = notify->id();
    if (control == kList && notify->command() == "selection") {
        listSelection(notify->value());
    } else if (control == "park") {
        park();
    } else if (control == "sort") {
        toggleSort();
    }
}

void sound_roster::revertiveCallback(revertiveNotify*) {}

orvo_string sound_roster::parentCallback(parentNotify* notify) {
    const orvo_string parameter = notify->command();
    const orvo_string value = notify->value();
    if (parameter == "instance") {
        setInstance(value);
    } else if (int* number = databaseParameter(parameter)) {
        *number = value.toInt();
        timerStart(kLoadTimer, 1);
    } else if (parameter == "Selected_Namespace") {
        m_selectedNamespace =
            value.isEmpty() || value.lower() == "all" ? orvo_string("all") : value;
        timerStart(kLoadTimer, 1);
    } else if (parameter == "Useable_Legs") {
        m_useableLegs.fromString(value, ',');
    } else if (bool* setting = switchParameter(parameter)) {
        *setting = value == "true";
        timerStart(kLoadTimer, 1);
    } else if (parameter == "Silence_Index") {
        setSilenceIndex(value);
    } else if (parameter == "selected") {
        moveSelection(value);
    } else if (parameter == kParentEvents) {
        return "index=<Router Index>";
    } else if (parameter == kParentCommands) {
        return "selected=next\nselected=previous\nselected=none";
    } else if (parameter == kParentReturn) {
        return settings();
    }
    return "";
}

int* sound_roster::databaseParameter(const orvo_string& parameter) {
    if (parameter == "DB_index") return &m_dbIndex;
    if (parameter == "DB_index_names") return &m_dbIndexNames;
    if (parameter == "DB_index_areas") return &m_dbIndexAreas;
    if (parameter == "DB_audio_leg") return &m_dbAudioLeg;
    return nullptr;
}

bool* sound_roster::switchParameter(const orvo_string& parameter) {
    if (parameter == "Show_Unused_Ports") return &m_showUnusedPorts;
    if (parameter == "Alpha_Sorted") return &m_alphaSorted;
    return nullptr;
}

orvo_string sound_roster::settings() const {
    return settings_text()
        .add("DB_index", m_dbIndex)
        .add("DB_index_names", m_dbIndexNames)
        .add("DB_index_areas", m_dbIndexAreas)
        .add("DB_audio_leg", m_dbAudioLeg)
        // Namespaces do not filter the list: every namespace is listed.
        .add("Listed_Namespaces", "all")
        .add("Selected_Namespace", m_selectedNamespace)
        .add("Useable_Legs", m_useableLegs.toString(','))
        .add("Show_Unused_Ports", trueOrFalse(m_showUnusedPorts))
        .add("Alpha_Sorted", trueOrFalse(m_alphaSorted))
        .add("Silence_Index", m_silenceIndex)
        .text();
}

void sound_roster::setInstance(const orvo_string& value) {
    m_instance = value;
    if (m_instance.isEmpty()) {
        m_device = 0;
    } else {
        resolveInstance(m_instance, &m_device, nullptr);
        infoRegister(m_device, 1, 1, false);
    }
    timerStart(kLoadTimer, 1);
}

void sound_roster::setSilenceIndex(const orvo_string& value) {
    if (value == m_silenceIndex) return;
    // An empty value takes the silence row away; as 0 it would list a row for index 0.
    m_silenceIndex = value.isEmpty() ? orvo_string() : orvo_string(value.toInt());
    timerStart(kLoadTimer, 1);
}

void sound_roster::moveSelection(const orvo_string& value) {
    orvo_string selectedRow;
    textGet("selectedindex", kPanel, kList, selectedRow);
    const orvo_string action = value.lower();
    if (selectedRow.toInt() >= 0 && (action == "next" || action == "previous")) {
        textPut("selected", action, kPanel, kList);
    }
    if (action == "none") park();
}

void sound_roster::timerCallback(int id) {
    if (id == kLoadTimer) load();
}

void sound_roster::load() {
    timerStop(kLoadTimer);
    m_silenceName = name(m_dbIndex, m_silenceIndex.toInt());
    m_indexRanges.clear();
    m_indexRanges << orvo_string("%1:%2").arg(kFirstIndex).arg(kLastIndex);
    selectJumpArea(kDefaultJumpArea);
    loadNames(false);
    park();
}

void sound_roster::selectJumpArea(int area) {
    if (m_currentJumpArea != 0) {
        textPut("statesheet", "enum_deselected", kPanel, "Jump_" + orvo_string(m_currentJumpArea));
        textPut("text", "", kPanel, "area");
    }
    const orvo_string jump = "Jump_" + orvo_string(area);
    textPut("statesheet", "enum_selected", kPanel, jump);
    orvo_string caption;
    textGet("text", kPanel, jump, caption);
    textPut("text", caption.replace('|', ' '), kPanel, "area");
    m_currentJumpArea = area;
}

void sound_roster::loadNames(bool keepSelection) {
    debug("sound_roster::loadNames Called");
    if (!keepSelection) m_selectedIndex = -1;
    greyLamps();
    textPut("sort", "false", kPanel, kList);
    textPut("clear", kPanel, kList);
    textPut("text", "", kPanel, "indexNo");
    if (!m_silenceIndex.isEmpty()) textPut("add", silenceRow(), kPanel, kList);

    int first = 0, last = 0;
    rangeBounds(m_indexRanges[0], first, last);
    debug("sound_roster::loadNames m_intIndxStart(%1) m_intIndxEndm_intDBIndex(%2) ",
          orvo_string(first), orvo_string(last));
    for (const orvo_string& range : m_indexRanges) {
        rangeBounds(range, first, last);
        debug("sound_roster::loadNames Area min:%1 max:%2", orvo_string(first), orvo_string(last));
        addRows(first, last);
    }
    textPut("sort", "true", kPanel, kList);

    if (keepSelection) {
        selectListRow();
        return;
    }
    textPut("selected", "none", kPanel, kList);
    hostNotify(event_text("audioType").setValue("L").text());
    hostNotify(event_text("index").setValue(0).text());
}

orvo_string sound_roster::silenceRow() const {
    return m_alphaSorted ? " " + m_silenceName : m_silenceIndex + " :" + m_silenceName;
}

// Runs for every index: one that is not listed costs a step through the cached entries only, with
// no host call and no allocation; a listed row is built in m_row, which keeps its room across rows.
void sound_roster::addRows(int first, int last) {
    leg_filter usable(m_useableLegs);
    database::ordered_reader legs(cachedDatabase(m_dbAudioLeg));
    // Read on first use, as a lookup by index would read them: a walk that lists nothing reads no
    // names, one that shows no unused port no areas.
    std::optional<database::ordered_reader> portNames;
    std::optional<database::ordered_reader> areas;
    for (int index = first; index <= last; ++index) {
        const unsigned key = index < 1 ? 0u : static_cast<unsigned>(index);
        if (!usable.allows(legs.getName(key))) continue;
        if (!portNames) portNames.emplace(cachedDatabase(m_dbIndexNames));
        const orvo_string& portName = portNames->getName(key);
        const bool unused = isUnused(portName);
        if (unused && !m_showUnusedPorts) continue;
        if (unused && !areas) areas.emplace(cachedDatabase(m_dbIndexAreas));
        textPut(kAdd, portRow(index, portName, unused ? &areas->getName(key) : nullptr), kPanel,
                kList);
    }
}

const orvo_string& sound_roster::portRow(int index, const orvo_string& portName,
                                         const orvo_string* area) {
    // Rows are joined rather than filled in with arg, so that a "%n" inside a name stays as it is.
    m_row = "";
    if (!m_alphaSorted) appendIndexKey(m_row, index) += ' ';
    if (area == nullptr) return m_row += portName;
    m_row += *area;
    m_row += ':';
    if (portName.startsWith(kUnusedMark)) return m_row += portName;
    return appendIndexKey(m_row += kUnusedMark, index);
}

void sound_roster::selectListRow() {
    const orvo_string& portName = name(m_dbIndexNames, m_selectedIndex);
    debug("sound_roster::setListboxSelectedItem name=%1 \n", portName);
    textPut("selected.text.contains", portName, kPanel, kList);
}

void sound_roster::listSelection(const orvo_string& row) {
    if (m_selectedIndex == 0) textPut("statesheet", "enum_deselected", kPanel, "park");
    const orvo_string portName = m_alphaSorted ? row : row.mid(6);
    m_selectedIndex = m_alphaSorted ? alphaRowIndex(row) : std::atoi(row.left(5).c_str());
    debug("sound_roster::buttonCallback selected name=%1 from (%2) index=%3 dbsrcnum=%4 \n",
          portName, row, orvo_string(m_selectedIndex), orvo_string(m_dbIndexNames));
    const orvo_string leg = showLegs(m_selectedIndex);
    hostNotify(event_text("audioType").setValue(leg).text());
    hostNotify(event_text("index").setValue(m_selectedIndex).text());
}

int sound_roster::alphaRowIndex(const orvo_string& row) {
    // The silence row holds no port name to look up; it stands for the silence index.
    if (!m_silenceIndex.isEmpty() && row == silenceRow()) return m_silenceIndex.toInt();
    return static_cast<int>(m_databases.getIndex(static_cast<unsigned>(m_device),
                                                 static_cast<unsigned>(m_dbIndexNames), row));
}

orvo_string sound_roster::showLegs(int index) {
    textPut("text", index < 1 ? orvo_string() : orvo_string(index), kPanel, "indexNo");
    greyLamps();
    const orvo_string leg = name(m_dbAudioLeg, index).upper();
    const int lamp = kLampLegs.find(leg);
    if (lamp >= 0) textPut("colour.background", kLit, kPanel, "Leg" + orvo_string(lamp + 1));
    return leg;
}

void sound_roster::greyLamps() {
    for (int lamp = 1; lamp <= kLampCount; ++lamp) {
        textPut("colour.background", kGrey, kPanel, "Leg" + orvo_string(lamp));
    }
}

void sound_roster::park() {
    textPut("text", "NONE", kPanel, "indexNo");
    m_selectedIndex = 0;
    greyLamps();
    textPut("selected", "none", kPanel, kList);
    hostNotify(event_text("audioType").setValue("L").text());
    hostNotify(event_text("index").setValue(0).text());
    textPut("statesheet", "enum_selected", kPanel, "park");
}

void sound_roster::toggleSort() {
    m_alphaSorted = !m_alphaSorted;
    textPut("text", m_alphaSorted ? "NUMERIC|SORT" : "ALPHA|SORT", kPanel, "sort");
    loadNames(true);
}

void sound_roster::databaseCallback(databaseNotify* notify) {
    const int number = notify->database();
    const int index = notify->index();
    const orvo_string text = notify->sInfo();
    debug("sound_xy_roster::databaseCallback device=%1 database %2 dindx %3 sinfo %4\n",
          orvo_string(notify->device()), orvo_string(number), orvo_string(index), text);
    if (notify->device() != m_device) return;
    if (number != m_dbIndex && number != m_dbIndexNames && number != m_dbIndexAreas &&
        number != m_dbAudioLeg) {
        return;
    }
    // Index 0 never has a name of its own, and a negative one names no entry.
    if (index < 1) return;
    m_databases.updateName(static_cast<unsigned>(m_device), static_cast<unsigned>(number),
                           static_cast<unsigned>(index), text);
    if (number == m_dbIndexNames) loadNames(true);
}

const database& sound_roster::cachedDatabase(int number) {
    return m_databases.getDatabase(static_cast<unsigned>(m_device), static_cast<unsigned>(number));
}

const orvo_string& sound_roster::name(int database, int index) {
    return m_databases.getName(static_cast<unsigned>(m_device), static_cast<unsigned>(database),
                               index < 1 ? 0u : static_cast<unsigned>(index));
}

ORVO_EXPORT_COMPONENT(sound_roster)
