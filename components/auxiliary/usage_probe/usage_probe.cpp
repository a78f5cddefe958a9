#include "components/auxiliary/usage_probe/usage_probe.h"

#include <algorithm>

#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr int kLoadTimer = 1;
constexpr int kSourceNames = 0;
constexpr int kDestinationNames = 1;
constexpr int kPackageDetails = 2;
constexpr int kPackageParameters = 6;

// Entry index of a table, placeholder 0 included; null when outside it.
template <class Record>
Record* entryAt(const std::vector<std::unique_ptr<Record>>& table, int index) {
    return index >= 0 && index < static_cast<int>(table.size()) ? table[index].get() : nullptr;
}

// Entry index when a device could name it: the placeholder 0 never is.
template <class Record>
Record* namedEntry(const std::vector<std::unique_ptr<Record>>& table, int index) {
    return index >= 1 ? entryAt(table, index) : nullptr;
}

template <class Record>
void rename(const std::vector<std::unique_ptr<Record>>& table, int index, const orvo_string& name) {
    if (Record* entry = namedEntry(table, index)) entry->name = name;
}

template <class Pointer>
void eraseFirst(std::vector<Pointer>& list, Pointer entry) {
    const auto found = std::find(list.begin(), list.end(), entry);
    if (found != list.end()) list.erase(found);
}

// Names may carry '|' as a line break; list rows and captions are one line.
orvo_string oneLine(orvo_string text) { return text.replace('|', ' '); }

// "%1;%2" with the index right-aligned in four places.
orvo_string listRow(int index, const orvo_string& name) {
    return orvo_string(index, ' ', 4) + ";" + oneLine(name);
}

// The main-router source a package is built on: parameter hd of its database 6 entry.
int hdSource(const orvo_string& parameters) {
    return orvo_stringlist(parameters, ',').getNamedParam("hd").toInt();
}

// Panel, control, event, parameters and value of a button event, for the debug output.
orvo_string describeEvent(buttonNotify* notify) {
    orvo_stringlist parameters;
    for (int n = 0; !notify->sub(n).isEmpty(); ++n) parameters << notify->sub(n);
    return "panel=" + notify->panel() + " control=" + notify->id() + " event=" + notify->command() +
           " params=" + parameters.toString(',') + " value=" + notify->value();
}

}  // namespace

usage_probe::usage_probe(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow("1", "main.orvo_ui");
    controlDisable("1", "btnPTI");
    panelShown("1");
}

orvo_string usage_probe::parentCallback(parentNotify* notify) {
    const orvo_string name = notify->command();
    const orvo_string value = notify->value();
    if (name == "instance") {
        resolveAndLoad(value, &m_routerDevice);
    } else if (name == "instance_packager_rtr") {
        m_packagerRouterInstance = value;
        resolveAndLoad(value, &m_packagerRouterDevice);
    } else if (name == "instance_packager_pti") {
        m_ptiInstance = value;
        resolveAndLoad(value, &m_ptiDevice);
    } else if (name == "source") {
        setSource(value.toInt());
    } else if (name == kParentReturn) {
        return settings_text()
            .add("instance_packager_rtr", m_packagerRouterInstance)
            .add("instance_packager_pti", m_ptiInstance)
            .text();
    }
    return "";
}

void usage_probe::resolveAndLoad(const orvo_string& instance, int* device) {
    if (resolveInstance(instance, device, nullptr)) timerStart(kLoadTimer, 1);
}

void usage_probe::setSource(int source) {
    m_source = source;
    if (m_source < 1) {
        controlDisable("1", "btnPTI");
        return;
    }
    controlEnable("1", "btnPTI");
    pollSourcePackages();
}

// Asks the infodriver for the usage of every package of the source it has not reported yet.
void usage_probe::pollSourcePackages() {
    if (!m_loaded || !m_packagerMode) return;
    const source_index* source = currentSource();
    if (source == nullptr) return;
    for (const source_package* package : source->packages) {
        if (!package->received) infoPoll(m_ptiDevice, package->index, package->index);
    }
}

void usage_probe::timerCallback(int id) {
    if (id != kLoadTimer) return;  // the only timer this component starts
    timerStop(kLoadTimer);
    init();
}

void usage_probe::init() {
    m_loaded = false;
    debug("usage_probe::init() Started Loading");
    m_packagerMode = m_ptiDevice > 0 && m_packagerRouterDevice > 0;
    if (m_routerDevice >= 1) {
        const int destinationCount = getDatabaseSize(m_routerDevice, kDestinationNames);
        loadRouter(destinationCount, getDatabaseSize(m_routerDevice, kSourceNames));
        if (m_packagerMode) loadPackages();
        infoRegister(m_routerDevice, 1, destinationCount, m_packagerMode);
        routerPoll(m_routerDevice, 1, destinationCount);
        m_loaded = true;
    }
    debug("usage_probe::init() Ended Loading");
}

void usage_probe::loadRouter(int destinationCount, int sourceCount) {
    m_destinations.clear();
    m_sources.clear();
    for (int i = 0; i <= destinationCount; ++i) {
        auto destination = std::make_unique<dest_index>(i);
        if (i > 0) routerName(m_routerDevice, kDestinationNames, i, destination->name);
        m_destinations.push_back(std::move(destination));
    }
    for (int i = 0; i <= sourceCount; ++i) {
        auto source = std::make_unique<source_index>(i);
        if (i > 0) routerName(m_routerDevice, kSourceNames, i, source->name);
        m_sources.push_back(std::move(source));
    }
    debug("Loading Sources Finished");
}

void usage_probe::loadPackages() {
    const int destinationCount = getDatabaseSize(m_packagerRouterDevice, kDestinationNames);
    loadSourcePackages(getDatabaseSize(m_packagerRouterDevice, kSourceNames));
    loadDestPackages(destinationCount);
    debug("Registering with infoDrivers: RtrDevice:%1", orvo_string(destinationCount));
    infoRegister(m_packagerRouterDevice, 4096, 4096, false);
    debug("Registering with infoDrivers: PtiDevice:%1 Size:%2", orvo_string(m_ptiDevice),
          orvo_string(destinationCount));
    infoRegister(m_ptiDevice, 1, destinationCount, true);
}

void usage_probe::loadSourcePackages(int count) {
    m_shownPackage = nullptr;  // it points into the table about to be replaced
    m_sourcePackages.clear();
    for (int i = 0; i <= count; ++i) {
        auto package = std::make_unique<source_package>(i);
        if (i > 0) {
            routerName(m_packagerRouterDevice, kSourceNames, i, package->name);
            orvo_string parameters;
            routerName(m_packagerRouterDevice, kPackageParameters, i, parameters);
            package->hdSource = hdSource(parameters);
            routerName(m_packagerRouterDevice, kPackageDetails, i, package->detail);
            if (source_index* source = validSource(package->hdSource)) {
                source->packages.push_back(package.get());
            }
        }
        m_sourcePackages.push_back(std::move(package));
    }
}

// One entry per destination package: the packager's destination count, the same count the
// infodriver is registered with, so every destination package a slot names can be shown.
void usage_probe::loadDestPackages(int count) {
    m_destPackages.clear();
    for (int i = 0; i <= count; ++i) {
        auto package = std::make_unique<dest_package>(i);
        if (i > 0) routerName(m_packagerRouterDevice, kDestinationNames, i, package->name);
        m_destPackages.push_back(std::move(package));
    }
}

void usage_probe::buttonCallback(buttonNotify* notify) {
    const orvo_string panel = notify->panel();
    const orvo_string control = notify->id();
    if (panel == "1" && control == "btnPTI") {
        openPopup();
    } else if (panel == "2" && control == "close") {
        panelRemove("2");
    } else if (panel == "2" && control == "package_listview") {
        packageEvent(notify);
    }
}

void usage_probe::openPopup() {
    if (!m_loaded) return;
    m_shownPackage = nullptr;
    panelPopup("2",
               m_packagerMode ? "popup_pti_listview_mcr.orvo_ui" : "popup_pti_listview.orvo_ui", 0,
               0, "");
    if (const source_index* source = currentSource()) {
        textPut("clear", "clear", "2", "destination_listview");
        textPut(
            "text",
            oneLine("Destination List for Source " + orvo_string(m_source) + " - " + source->name),
            "2", "grpPTI");
        if (m_source > 0) {
            for (const dest_index* destination : source->destinations) {
                textPut("add", listRow(destination->index, destination->name), "2",
                        "destination_listview");
            }
        }
    }
    refreshPackageList();
}

void usage_probe::refreshPackageList() {
    if (!m_packagerMode) return;
    textPut("clear", "2", "package_listview");
    const source_index* source = currentSource();
    if (source == nullptr) return;
    for (const source_package* package : source->packages) {
        textPut(
            "add",
            listRow(package->index, package->name) + ";" + package->detail + ";" + package->counts,
            "2", "package_listview");
    }
}

void usage_probe::packageEvent(buttonNotify* notify) {
    debug("%1: %2", "Package_listview", describeEvent(notify));
    if (notify->command() == "selection") showPackage(notify->sub(0).toInt());
}

void usage_probe::showPackage(std::optional<int> row) {
    textPut("clear", "2", "package_directly_listview");
    textPut("clear", "2", "package_finally_listview");
    if (!m_loaded) return;
    if (row) {
        // A row outside the list leaves nothing shown, as the cleared lists say.
        const source_index* source = currentSource();
        const bool inList =
            source != nullptr && *row >= 0 && *row < static_cast<int>(source->packages.size());
        m_shownPackage = inList ? source->packages[*row] : nullptr;
    }
    if (m_shownPackage == nullptr) return;
    debug("Showing");
    showPackageList(m_shownPackage->directly, "Directly:%1", "package_directly_listview");
    showPackageList(m_shownPackage->finally, "Finally:%1", "package_finally_listview");
    debug("Showing Dir:%1 Fin:%2", m_shownPackage->directly.toString(','),
          m_shownPackage->finally.toString(','));
}

void usage_probe::showPackageList(const orvo_stringlist& numbers, const char* logFormat,
                                  const char* control) {
    for (const orvo_string& number : numbers) {
        debug(logFormat, number);
        if (const dest_package* package = namedEntry(m_destPackages, number.toInt())) {
            textPut("add", listRow(package->index, package->name), "2", control);
        }
    }
}

void usage_probe::revertiveCallback(revertiveNotify* notify) {
    if (!m_loaded) return;
    const int device = notify->device();
    if (device == m_routerDevice) {
        if (dest_index* destination = namedEntry(m_destinations, notify->index())) {
            routeChanged(*destination, notify->info());
        }
    } else if (m_ptiDevice > 0 && device == m_ptiDevice) {
        if (source_package* package = namedEntry(m_sourcePackages, notify->index())) {
            packageSlotChanged(*package, notify->sInfo());
        }
    }
}

void usage_probe::routeChanged(dest_index& destination, int source) {
    const int oldSource = destination.source;
    destination.source = source;
    if (source_index* previous = validSource(oldSource)) {
        eraseFirst(previous->destinations, &destination);
    }
    if (source_index* current = validSource(source)) current->destinations.push_back(&destination);
    updatePopup(destination, oldSource);
}

// Keeps an open destination list in step with a route change; an empty or closed list reads
// back a count of 0 and is left alone.
void usage_probe::updatePopup(const dest_index& destination, int oldSource) {
    if (!m_loaded || m_source <= 0) return;
    orvo_string countText;
    textGet("count", "2", "destination_listview", countText);
    const int count = countText.toInt();
    if (count <= 0) return;
    if (oldSource == m_source && destination.source != m_source) {
        for (int i = 0; i < count; ++i) {
            orvo_string row;
            textGet(orvo_string("row.%1").arg(i), "2", "destination_listview", row);
            orvo_string number;
            orvo_string name;
            row.split(';', number, name);
            if (number.toInt() == destination.index) {
                textPut("removeRow", orvo_string(i), "2", "destination_listview");
            }
        }
    } else if (destination.source == m_source && oldSource != m_source) {
        textPut("add", listRow(destination.index, destination.name), "2", "destination_listview");
    }
}

// The slot reads "<directly>|<finally>", each a comma-separated list of destination packages.
void usage_probe::packageSlotChanged(source_package& package, const orvo_string& slot) {
    orvo_string directly;
    orvo_string finally;
    slot.split('|', directly, finally);
    package.directly.fromString(directly, ',');
    package.finally.fromString(finally, ',');
    package.counts =
        orvo_string("%1/%2").arg(package.directly.count()).arg(package.finally.count());
    package.received = true;
    if (&package == m_shownPackage) {
        refreshPackageList();
        showPackage(std::nullopt);
    }
}

void usage_probe::databaseCallback(databaseNotify* notify) {
    if (!m_loaded) return;
    const int device = notify->device();
    const int database = notify->database();
    const int index = notify->index();
    if (device == m_routerDevice) {
        if (database == kDestinationNames) rename(m_destinations, index, notify->sInfo());
        if (database == kSourceNames) rename(m_sources, index, notify->sInfo());
    } else if (m_packagerMode && device == m_packagerRouterDevice) {
        if (database == kDestinationNames) rename(m_destPackages, index, notify->sInfo());
        if (database == kSourceNames) rename(m_sourcePackages, index, notify->sInfo());
        if (database == kPackageParameters) {
            if (source_package* package = namedEntry(m_sourcePackages, index)) {
                packageMoved(*package, notify->sInfo());
            }
        }
    }
}

void usage_probe::packageMoved(source_package& package, const orvo_string& parameters) {
    const int oldSource = package.hdSource;
    const int source = hdSource(parameters);
    if (source == oldSource) return;  // built on the same source: it keeps its place in the list
    package.hdSource = source;
    if (source_index* previous = validSource(oldSource)) eraseFirst(previous->packages, &package);
    if (source_index* current = validSource(source)) current->packages.push_back(&package);
    if (oldSource == m_source || source == m_source) refreshPackageList();
}

source_index* usage_probe::currentSource() const { return entryAt(m_sources, m_source); }

source_index* usage_probe::validSource(int source) const { return namedEntry(m_sources, source); }

ORVO_EXPORT_COMPONENT(usage_probe)
