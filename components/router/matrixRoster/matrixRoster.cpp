#include "components/router/matrixRoster/matrixRoster.h"

#include <string>

#include "framework/event_text.h"
#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

const char* const kPanel = "1";
const char* const kListbox = "Listbox";
constexpr int kRefillTimer = 1;
// The one index registered on the router, so its database changes reach the list.
constexpr int kWatchedIndex = 4094;

}  // namespace

matrixRoster::matrixRoster(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow(kPanel, "p1.orvo_ui");
}

orvo_string matrixRoster::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    if (command == "instance") {
        if (value != m_instance) setInstance(value);
    } else if (command == "database") {
        m_database = value.toInt();
        fillList();
    } else if (command == "sort") {
        setSorted(value);
    } else if (command == "size") {
        const int size = value.toInt();
        if (size != 0) textPut("font.size", orvo_string(size), kPanel, kListbox);
    } else if (command == "remove_begins") {
        m_removeText = value;
        removeEntries("remove.text.begins.all", value);
    } else if (command == "remove_exact") {
        removeEntries("remove.text.exact.all", value);
    } else if (command == "deselect") {
        textPut("selected", "none", kPanel, kListbox);
    } else if (command == "select") {
        textPut("selected.text.exact", value, kPanel, kListbox);
    } else if (command == kParentReturn) {
        return settings(value);
    } else if (command == kParentEvents) {
        return "selection.[id]=[value]";
    } else if (command == kParentCommands) {
        orvo_stringlist lines;
        lines << "database=[value]"
              << "sort=[value]"
              << "size=<relative size>"
              << "remove_begins=[value]"
              << "remove_exact=[value]"
              << "deselect"
              << "select=[text]";
        return lines.toString('\n');
    }
    return orvo_string();
}

void matrixRoster::setInstance(const orvo_string& instance) {
    m_instance = instance;
    resolveInstance(instance, &m_routerDevice, nullptr);
    fillList();
}

void matrixRoster::setSorted(const orvo_string& value) {
    m_sorted = value.toInt() != 0;
    if (m_sorted) {
        textPut("sort", "true", kPanel, kListbox);
        return;
    }
    // Entries come back in index order only by filling the list again.
    textPut("sort", "false", kPanel, kListbox);
    fillList();
}

void matrixRoster::removeEntries(const char* property, const orvo_string& value) {
    if (value == "-1") {
        fillList();
        return;
    }
    textPut(property, value, kPanel, kListbox);
    m_nameLookup = true;
}

orvo_string matrixRoster::settings(const orvo_string& which) const {
    if (which != kParentReturnAll) return orvo_string();
    return settings_text()
        .add("database", m_database)
        .add("sort", m_sorted ? 1 : 0)
        .add("remove_begins", m_removeText)
        .text();
}

void matrixRoster::fillList() {
    m_nameLookup = false;
    textPut("clear", kPanel, kListbox);
    if (m_routerDevice != 0) routerUnregister(m_routerDevice);
    if (m_routerDevice == 0 || m_database < 0) return;
    routerRegister(m_routerDevice, kWatchedIndex, kWatchedIndex, false);
    const int size = getDatabaseSize(m_routerDevice, m_database);
    for (int index = 1; index <= size; ++index) {
        // A fresh name each time: an entry the router lacks is an empty row, so rows keep
        // matching indexes and no name is shown twice.
        orvo_string name;
        routerName(m_routerDevice, m_database, index, name);
        textPut("add", name, kPanel, kListbox);
    }
}

void matrixRoster::buttonCallback(buttonNotify* notify) {
    if (notify->id() != kListbox) return;
    // Sorted or thinned out, a row's position says nothing about its index; its text does.
    // Wider than int: the position comes from the event text, and the last int has a successor.
    const long long index = m_sorted || m_nameLookup
                                ? routerIndex(m_routerDevice, m_database, notify->value())
                                : notify->sub(0).toInt() + 1LL;
    hostNotify(event_text("index").setValue(std::to_string(index)).text());
}

void matrixRoster::revertiveCallback(revertiveNotify*) {}

void matrixRoster::databaseCallback(databaseNotify* notify) {
    // The device is compared too: a router this list showed before stays registered, and its
    // renames must not overwrite rows of the router shown now.
    if (notify->database() != m_database || notify->device() != m_routerDevice) return;
    if (m_sorted) {
        timerStart(kRefillTimer, 1);
        return;
    }
    // Wider than int, so the lowest index the host can give has a row before it.
    textPut(orvo_string("replace.id.%1").arg(std::to_string(notify->index() - 1LL)),
            notify->sInfo(), kPanel, kListbox);
}

void matrixRoster::timerCallback(int id) {
    timerStop(id);
    if (id == kRefillTimer) fillList();
}

ORVO_EXPORT_COMPONENT(matrixRoster)
