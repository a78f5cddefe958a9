#include "components/router/pathStrip/pathStrip.h"

#include <algorithm>

#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

const char* const kPanel = "1";
constexpr int kTraceTimer = 1;
constexpr int kMaxTieGroups = 20;

// Router databases.
constexpr int kSourceNames = 0;
constexpr int kDestinationNames = 1;
constexpr int kSourceTargets = 6;
constexpr int kDestinationTargets = 7;

orvo_string buttonId(int number) { return orvo_string("button_%1").arg(number); }

}  // namespace

pathStrip::pathStrip(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    readTieGroups();
}

void pathStrip::readTieGroups() {
    for (int number = 1; number <= kMaxTieGroups; ++number) {
        const orvo_string value =
            getObjectSetting("PathStrip", "Index_" + orvo_string(number, '0', 3));
        if (value.isEmpty()) break;
        m_tieGroups.emplace_back(value, ',');
    }
}

orvo_string pathStrip::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    if (command == "instance") {
        m_instance = value;
        m_packageMode = value.find("package") >= 0;
        reset();
        timerStart(kTraceTimer, 1);
    } else if (command == "panel") {
        loadPanel(value);
    } else if (command == "source") {
        startAt(port_kind::source, value);
    } else if (command == "dest") {
        startAt(port_kind::destination, value);
    } else if (command == "stylesheet") {
        setStyle(notify->sub(0), value);
    } else if (command == "readonly") {
        if (value == "true") setReadOnly();
    } else if (command == "dynamic") {
        m_dynamic = value.toInt() == 1 || value == "true";
    } else if (command == kParentReturn) {
        return settings();
    } else if (command == kParentCommands) {
        orvo_stringlist lines;
        lines << "dest=<dest index>"
              << "source=<source index>";
        return lines.toString('\n');
    }
    return orvo_string();
}

void pathStrip::loadPanel(const orvo_string& file) {
    panelDestroy(kPanel);
    m_panel = file;
    panelShow(kPanel, file);
    panelShown(kPanel);
    m_buttons = matchControlIds(kPanel, "button_");
    timerStart(kTraceTimer, 1);
}

void pathStrip::setReadOnly() {
    m_readOnly = true;
    for (const orvo_string& button : m_buttons) textPut("style", "label", kPanel, button);
}

void pathStrip::startAt(port_kind kind, const orvo_string& value) {
    reset();
    const int number = value.toInt();
    if (number < 0) {
        // Nothing is traced, so a later trace step cannot draw the previous port again.
        m_mode = port_kind::idle;
        return;
    }
    m_mode = kind;
    m_name = readName(m_device, static_cast<int>(kind), number);
    timerStart(kTraceTimer, 1);
}

void pathStrip::setStyle(const orvo_string& kind, const orvo_string& style) {
    orvo_string* target = kind == "unused"        ? &m_styleUnused
                          : kind == "source"      ? &m_styleSource
                          : kind == "route"       ? &m_styleRoute
                          : kind == "destination" ? &m_styleDestination
                                                  : nullptr;
    if (target != nullptr) *target = style;
}

orvo_string pathStrip::settings() const {
    return settings_text()
        .add("panel", m_panel)
        .add("stylesheet.destination", m_styleDestination)
        .add("stylesheet.source", m_styleSource)
        .add("stylesheet.route", m_styleRoute)
        .add("stylesheet.unused", m_styleUnused)
        .add("dynamic", m_dynamic ? 1 : 0)
        .text();
}

void pathStrip::timerCallback(int id) {
    timerStop(id);
    traceStep();
}

void pathStrip::reset() {
    resolveInstance(m_instance, &m_device, nullptr);
    routerUnregister(0);
    m_position = 0;
    for (const orvo_string& button : m_buttons) {
        textPut("text", "", kPanel, button);
        textPut("stylesheet", m_styleUnused, kPanel, button);
        textPut("pixmapalign", "topright", kPanel, button);
        textPut("pixmap", "", kPanel, button);
    }
    m_navigationTargets.clear();
    m_watchedHops.clear();
}

void pathStrip::traceStep() {
    if (m_device == 0 || m_name.isEmpty() || m_mode == port_kind::idle) return;
    if (!drawHop()) {
        endTrace();
        return;
    }
    if (m_mode == port_kind::destination) {
        m_index = routerIndex(m_device, kDestinationNames, m_name);
        watchHop();
        m_mode = port_kind::source;
        return;
    }
    if (!followTie()) endTrace();
}

bool pathStrip::drawHop() {
    const orvo_string button = buttonId(m_position + 1);
    const bool isDestination = m_mode == port_kind::destination;
    textPut("text", m_name, kPanel, button);
    textPut("stylesheet", isDestination ? m_styleDestination : m_styleSource, kPanel, button);
    const int entry = routerIndex(m_device, static_cast<int>(m_mode), m_name);
    const orvo_string target =
        readName(m_device, isDestination ? kDestinationTargets : kSourceTargets, entry);
    if (navigateAvailable(target)) {
        m_navigationTargets[m_position] = target;
        textPut("pixmap", "/images/navigateAvailable.png", kPanel, button);
    } else {
        textPut("pixmap", "", kPanel, button);
    }
    // The first hop keeps its own style; every hop between it and the newest is a route.
    if (m_position > 1) textPut("stylesheet", m_styleRoute, kPanel, buttonId(m_position));
    ++m_position;
    return m_buttons.find(buttonId(m_position + 1)) >= 0;
}

bool pathStrip::followTie() {
    const auto group = std::find_if(
        m_tieGroups.begin(), m_tieGroups.end(),
        [this](const orvo_stringlist& routers) { return routers[0].toInt() == m_device; });
    if (group == m_tieGroups.end()) return false;
    // Tie destinations may carry a line break where the source name has a blank.
    orvo_string brokenName = m_name;
    brokenName.replace(' ', '|');
    for (const orvo_string& router : *group) {
        m_device = router.toInt();
        m_index = routerIndex(m_device, kDestinationNames, m_name);
        if (m_index == 0) m_index = routerIndex(m_device, kDestinationNames, brokenName);
        if (m_index != 0) {
            watchHop();
            return true;
        }
    }
    return false;
}

void pathStrip::watchHop() {
    // Remembered before the poll, so an answer that comes back at once finds the hop.
    if (m_dynamic) m_watchedHops[{m_index, m_device}] = watched_hop{m_position, 0};
    if (m_packageMode) {
        infoRegister(m_device, m_index, m_index, true);
        infoPoll(m_device, m_index, m_index);
    } else {
        routerRegister(m_device, m_index, m_index, true);
        routerPoll(m_device, m_index, m_index);
    }
}

void pathStrip::endTrace() {
    m_device = 0;
    m_index = 0;
    m_name = "";
}

void pathStrip::revertiveCallback(revertiveNotify* notify) {
    const int device = notify->device();
    const int index = notify->index();
    const int source = m_packageMode
                           ? orvo_stringlist(notify->sInfo(), ',').getNamedParam("index").toInt()
                           : notify->info();
    const bool isAwaited = device == m_device && index == m_index;
    if (isAwaited) {
        if (source != 0) {
            m_name = readName(m_device, kSourceNames, source);
            timerStart(kTraceTimer, 1);
        } else {
            endTrace();
        }
    }
    if (!m_dynamic) return;
    const auto hop = m_watchedHops.find({index, device});
    if (hop == m_watchedHops.end() || hop->second.lastSource == source) return;
    hop->second.lastSource = source;
    if (isAwaited) return;
    // The path changed upstream of its end: trace again from this hop.
    clearFrom(hop->second.position);
    m_mode = port_kind::source;
    m_device = device;
    m_index = 0;
    m_name = readName(device, kSourceNames, source);
    timerStart(kTraceTimer, 1);
}

void pathStrip::clearFrom(int position) {
    m_position = position;
    for (int number = position + 2; number <= m_buttons.count(); ++number) {
        const orvo_string button = buttonId(number);
        textPut("text", "", kPanel, button);
        textPut("stylesheet", m_styleUnused, kPanel, button);
        textPut("pixmap", "", kPanel, button);
    }
    std::erase_if(m_navigationTargets,
                  [position](const auto& entry) { return entry.first >= position; });
    std::erase_if(m_watchedHops,
                  [position](const auto& entry) { return entry.second.position > position; });
}

void pathStrip::buttonCallback(buttonNotify* notify) {
    if (m_readOnly) return;
    const orvo_string id = notify->id();
    if (!id.startsWith("button_")) return;
    // Button numbers start at 1; the id comes from the panel, so 0 or below finds no target.
    const int number = id.mid(7).toInt();
    const auto found =
        number >= 1 ? m_navigationTargets.find(number - 1) : m_navigationTargets.end();
    const orvo_string target = found == m_navigationTargets.end() ? orvo_string() : found->second;
    if (navigateAvailable(target)) navigate(target);
}

orvo_string pathStrip::readName(int device, int database, int index) {
    // Starts empty, so an entry the router does not have reads as no name, not the last one.
    orvo_string name;
    routerName(device, database, index, name);
    return name;
}

ORVO_EXPORT_COMPONENT(pathStrip)
