#include "host/panel/panel_host.h"

#include <algorithm>

#include "host/core/component_call.h"
#include "host/core/component_instance.h"
#include "host/core/component_library.h"
#include "host/panel/component_control.h"
#include "host/panel/component_host.h"
#include "host/panel/control.h"
#include "host/panel/panel.h"
#include "host/panel/panel_file.h"
#include "orvo/orvo_host_abi.h"
#include "platform/win32/debug_output.h"
#include "protocol/orvo_keywords.h"

namespace {

// Enough for any burst of real work; a bound only so that an endless exchange cannot hang.
constexpr size_t kSettleLimit = 100000;
// Far deeper than any real panel nests; a panel file that holds itself stops here instead of
// creating components until the stack runs out.
constexpr int kMaxNesting = 16;

bool isNumber(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Panels in the order a person counts them: 1, 2, 10, then named ones.
struct panel_order {
    // Looked up by views, so that finding a panel makes no string.
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
        const bool aNumber = isNumber(a);
        const bool bNumber = isNumber(b);
        if (aNumber != bNumber) return aNumber;
        if (aNumber && a.size() != b.size()) return a.size() < b.size();
        return a < b;
    }
};

}  // namespace

struct panel_host::component_record {
    uint64_t serial = 0;
    // Where it sits: the owner of the panel that holds its control.
    uint64_t parent = 0;
    std::string panelId;
    std::string controlId;
    std::string library;
    // Its control path, as the host names it in its lines.
    std::string path;
    std::unique_ptr<component_host> host;
    // Null for the main view, which is no component.
    std::unique_ptr<component_instance> instance;
    std::map<std::string, std::unique_ptr<panel>, panel_order> panels;
    // Panels taken away with PR: kept as they were, so that PS of the same file puts them back
    // (the XY panel leaves its main panel for the rename dialog and comes back to it).
    std::map<std::string, std::unique_ptr<panel>, panel_order> hiddenPanels;
    // Asked to go while calls into it were still running: deleted when the last returns.
    bool doomed = false;
    bool dying = false;

    bool isCreated() const { return instance != nullptr && instance->isCreated(); }
    int callsInFlight() const { return instance == nullptr ? 0 : instance->callsInFlight(); }
};

// One operation of the host: panels removed during it are freed only when the outermost ends,
// so nothing still running holds a freed panel or control.
class panel_host::operation final {
public:
    explicit operation(panel_host& host) : m_host(host) { ++m_host.m_depth; }
    ~operation() {
        if (--m_host.m_depth == 0) m_host.m_retired.clear();
    }
    operation(const operation&) = delete;
    operation& operator=(const operation&) = delete;

private:
    panel_host& m_host;
};

panel_host::panel_host(facility& devices, host_clock& clock, panel_root panels,
                       component_path components)
    : m_devices(devices),
      m_clock(clock),
      m_panels(std::move(panels)),
      m_componentPath(std::move(components)),
      m_simulation(devices) {
    auto mainView = std::make_unique<component_record>();
    m_components.emplace(0, std::move(mainView));
}

panel_host::~panel_host() { close(); }

bool panel_host::showMainPanel(std::string_view name) {
    operation scope(*this);
    // As in navigation, the extension may be left off; a name that finds no file is loaded as
    // given, so that the debug line says why.
    const std::optional<std::string> file = navigationFile(name);
    return loadPanel(0, "1", file ? *file : std::string(name), false, 0, 0);
}

void panel_host::close() {
    {
        operation scope(*this);
        component_record* mainView = findComponent(0);
        std::vector<std::string> ids;
        for (const auto& [id, item] : mainView->panels) ids.push_back(id);
        for (const std::string& id : ids) removePanel(0, id);
        // Anything left (a component whose place went while it was busy) goes too, newest first.
        std::vector<uint64_t> left;
        for (const auto& [serial, record] : m_components) {
            if (serial != 0) left.push_back(serial);
        }
        for (auto serial = left.rbegin(); serial != left.rend(); ++serial) {
            destroyComponent(*serial);
        }
    }
    m_queue.clear();
    m_retired.clear();
}

void panel_host::settle() {
    operation scope(*this);
    if (m_queue.run(kSettleLimit) == kSettleLimit && !m_queue.empty()) {
        debugLine("panel_host::settle work is still queued after " + std::to_string(kSettleLimit) +
                  " items; components may be answering each other without end");
    }
}

void panel_host::advance(int64_t ms) {
    operation scope(*this);
    settle();
    const int64_t target = m_clock.now() + std::max<int64_t>(ms, 0);
    if (m_clock.clockKind() == host_clock::kind::real_time) {
        // Real time passes by itself: run what falls due meanwhile, and sleep in between.
        while (true) {
            runDueTimers();
            settle();
            const int64_t now = m_clock.now();
            if (now >= target) return;
            const int64_t until = std::min(nextTimerDue().value_or(target), target);
            m_queue.waitFor(std::chrono::milliseconds(std::max<int64_t>(until - now, 0)));
        }
    }
    while (const std::optional<int64_t> due = nextTimerDue()) {
        if (*due > target) break;
        m_clock.advanceTo(*due);
        fireNextDue(target, true);
        settle();
    }
    m_clock.advanceTo(target);
    settle();
}

void panel_host::runDueTimers() {
    operation scope(*this);
    const int64_t now = m_clock.now();
    while (fireNextDue(now, false)) settle();
}

std::optional<int64_t> panel_host::nextTimerDue() const {
    const std::optional<int64_t> component = m_timers.nextDue();
    const std::optional<int64_t> simulation = m_simulation.nextDue();
    if (!component || !simulation) return component ? component : simulation;
    return std::min(*component, *simulation);
}

bool panel_host::fireNextDue(int64_t upTo, bool catchUp) {
    operation scope(*this);
    const std::optional<int64_t> component = m_timers.nextDue();
    const std::optional<int64_t> simulation = m_simulation.nextDue();
    if (simulation && *simulation <= upTo && (!component || *simulation < *component)) {
        return m_simulation.writeDue(upTo, catchUp);
    }
    const std::optional<timer_table::due_timer> due = m_timers.takeDue(upTo, catchUp);
    if (!due) return false;
    fireTimer(due->owner, due->id);
    return true;
}

size_t panel_host::componentCount() const { return m_components.size() - 1; }

uint64_t panel_host::addCommandObserver(command_observer observer) {
    const uint64_t id = m_nextObserver++;
    m_observers.emplace_back(id, std::move(observer));
    return id;
}

void panel_host::removeCommandObserver(uint64_t id) {
    std::erase_if(m_observers, [id](const auto& entry) { return entry.first == id; });
}

void panel_host::commandReceived(uint64_t serial, std::string_view text) {
    (void)serial;
    if (m_observers.empty()) return;
    const std::string copy(text);
    for (const auto& [id, observer] : m_observers) observer(copy);
}

void panel_host::postRevertive(uint64_t serial, int device, int index, int info,
                               const std::string& text) {
    m_queue.post([this, serial, device, index, info, text] {
        operation scope(*this);
        component_record* record = findComponent(serial);
        if (record == nullptr || !record->isCreated()) return;
        record->instance->revertive(device, index, info, text);
        finishCall(serial);
    });
}

void panel_host::postDatabaseChange(uint64_t serial, int device, int database, int index,
                                    const std::string& text) {
    m_queue.post([this, serial, device, database, index, text] {
        operation scope(*this);
        component_record* record = findComponent(serial);
        if (record == nullptr || !record->isCreated()) return;
        record->instance->database(device, database, index, text);
        finishCall(serial);
    });
}

// Panels.

bool panel_host::loadPanel(uint64_t owner, const std::string& panelId, std::string_view name,
                           bool popup, int x, int y) {
    operation scope(*this);
    if (findComponent(owner) == nullptr) return false;
    // As in navigation, the extension may be left off (PS '1' 'dynamicForm').
    const std::optional<std::string> found = navigationFile(name);
    const std::optional<std::filesystem::path> path = m_panels.resolve(found ? *found : name);
    if (!path) {
        debugLine("panel_host::loadPanel refused panel file \"" + std::string(name) +
                  "\": it leaves the panel root");
        return false;
    }
    component_record* record = findComponent(owner);
    const auto hidden = record->hiddenPanels.find(panelId);
    if (!popup && hidden != record->hiddenPanels.end() && hidden->second->file() == name) {
        std::unique_ptr<panel> back = std::move(hidden->second);
        record->hiddenPanels.erase(hidden);
        removePanel(owner, panelId);
        record = findComponent(owner);
        if (record == nullptr) {
            retirePanel(std::move(back));
            return false;
        }
        back->markChanged();
        record->panels[panelId] = std::move(back);
        return true;
    }
    const result<panel_file> read = panel_file::read(*path);
    if (!read.ok()) {
        debugLine("panel_host::loadPanel " + std::string(name) + ": " + read.error());
        return false;
    }
    const panel_file& file = read.value();
    removePanel(owner, panelId);

    auto loaded = std::make_unique<panel>(panelId, std::string(name), file.wires());
    loaded->setSize(file.width(), file.height());
    if (popup) loaded->setPopup(x, y);
    for (const control_description& description : file.controls()) {
        std::unique_ptr<control> item = control::create(description);
        if (item == nullptr) {
            const std::string reason = "unknown class " + description.className;
            debugLine("panel_host::loadPanel " + std::string(name) + ": control " + description.id +
                      " has an " + reason);
            item = std::make_unique<control>(description, reason);
        }
        loaded->add(std::move(item));
    }
    findComponent(owner)->panels[panelId] = std::move(loaded);
    createChildren(owner, panelId);
    return true;
}

bool panel_host::removePanel(uint64_t owner, const std::string& panelId) {
    operation scope(*this);
    component_record* record = findComponent(owner);
    if (record == nullptr) return false;
    std::unique_ptr<panel> hidden;
    if (const auto found = record->hiddenPanels.find(panelId);
        found != record->hiddenPanels.end()) {
        hidden = std::move(found->second);
        record->hiddenPanels.erase(found);
    }
    const auto found = record->panels.find(panelId);
    std::unique_ptr<panel> removed;
    if (found != record->panels.end()) {
        removed = std::move(found->second);
        record->panels.erase(found);
    }
    const bool wasShown = removed != nullptr;
    retirePanel(std::move(hidden));
    retirePanel(std::move(removed));
    return wasShown;
}

bool panel_host::hidePanel(uint64_t owner, const std::string& panelId) {
    operation scope(*this);
    component_record* record = findComponent(owner);
    if (record == nullptr) return false;
    const auto found = record->panels.find(panelId);
    if (found == record->panels.end()) return false;
    std::unique_ptr<panel> shown = std::move(found->second);
    record->panels.erase(found);
    std::unique_ptr<panel>& slot = record->hiddenPanels[panelId];
    std::unique_ptr<panel> earlier = std::move(slot);
    slot = std::move(shown);
    retirePanel(std::move(earlier));
    return true;
}

void panel_host::retirePanel(std::unique_ptr<panel> gone) {
    if (gone == nullptr) return;
    for (const std::unique_ptr<control>& item : gone->controls()) {
        if (auto* place = dynamic_cast<component_control*>(item.get())) {
            destroyComponent(place->child());
        }
    }
    m_retired.push_back(std::move(gone));
}

panel* panel_host::findPanel(uint64_t owner, std::string_view panelId) const {
    const component_record* record = findComponent(owner);
    if (record == nullptr) return nullptr;
    const auto found = record->panels.find(panelId);
    return found == record->panels.end() ? nullptr : found->second.get();
}

route_origin panel_host::originOf(uint64_t serial) const {
    route_origin origin{m_workstation, {}};
    const component_record* record = findComponent(serial);
    const panel* holder = record == nullptr ? nullptr : findPanel(record->parent, record->panelId);
    if (holder != nullptr) {
        origin.panel = holder->file();
        if (origin.panel.ends_with(kPanelFileExtension)) {
            origin.panel.resize(origin.panel.size() - std::string_view(kPanelFileExtension).size());
        }
    }
    return origin;
}

void panel_host::createChildren(uint64_t owner, const std::string& panelId) {
    const panel* created = findPanel(owner, panelId);
    for (size_t i = 0; created != nullptr && i < created->controls().size(); ++i) {
        auto* place = dynamic_cast<component_control*>(created->controls()[i].get());
        if (place != nullptr && place->child() == 0) createComponent(owner, panelId, *place);
        // A child's constructor acts only on its own panels, but look again all the same.
        if (findPanel(owner, panelId) != created) return;
    }
}

// Components.

void panel_host::createComponent(uint64_t owner, const std::string& panelId,
                                 component_control& place) {
    const std::string controlId = place.id();
    const auto fail = [&](const std::string& reason) {
        debugLine("panel_host::createComponent " + controlId + ": " + reason);
        panel* holder = findPanel(owner, panelId);
        control* current = holder == nullptr ? nullptr : holder->find(controlId);
        if (current == nullptr) return;
        control_description where;
        where.id = controlId;
        where.x = current->x();
        where.y = current->y();
        where.width = current->width();
        where.height = current->height();
        holder->replace(std::make_unique<control>(where, reason));
    };

    const std::string deliverable = place.library();
    int depth = 0;
    for (const component_record* up = findComponent(owner); up != nullptr && up->serial != 0;
         up = findComponent(up->parent)) {
        ++depth;
    }
    if (depth >= kMaxNesting) {
        fail("components nest more than " + std::to_string(kMaxNesting) + " deep");
        return;
    }
    const component_record* holder = findComponent(owner);
    const std::string path = (holder == nullptr || holder->serial == 0 ? "" : holder->path + "/") +
                             (panelId == "1" ? "" : panelId + ":") + controlId;
    std::string reason;
    const component_library* code = nullptr;
    {
        // Loading runs the library's own initialisers. Not guarded: a throw from them would
        // unwind through dlopen with the loader's lock held, so it ends the host, named.
        const component_call loading(deliverable, path, "load");
        code = library(deliverable, reason);
    }
    if (code == nullptr) {
        fail(reason);
        return;
    }
    const uint64_t serial = m_nextSerial++;
    auto created = std::make_unique<component_record>();
    created->serial = serial;
    created->parent = owner;
    created->panelId = panelId;
    created->controlId = controlId;
    created->library = deliverable;
    created->path = path;
    created->host = std::make_unique<component_host>(*this, serial);
    created->instance = std::make_unique<component_instance>(*code, deliverable, path);
    component_record& record = *created;
    m_components.emplace(serial, std::move(created));
    place.setChild(serial);
    const std::string folder = place.folder();
    const std::vector<std::string> parameters = place.parameters();

    if (!record.instance->create(record.host.get(), folder)) {
        destroyComponent(serial);
        fail(deliverable + " declined to create the component");
        return;
    }
    for (const std::string& parameter : parameters) parentText(serial, parameter);
}

void panel_host::destroyComponent(uint64_t serial) {
    component_record* record = findComponent(serial);
    if (serial == 0 || record == nullptr || record->dying) return;
    if (record->callsInFlight() > 0) {
        // Still inside one of its own calls: deleted when the call returns.
        record->doomed = true;
        return;
    }
    operation scope(*this);
    record->dying = true;
    const auto destroyChildren = [&] {
        for (const auto* panels : {&record->panels, &record->hiddenPanels}) {
            for (const auto& [id, shown] : *panels) {
                for (const std::unique_ptr<control>& item : shown->controls()) {
                    if (auto* place = dynamic_cast<component_control*>(item.get())) {
                        destroyComponent(place->child());
                        place->setChild(0);
                    }
                }
            }
        }
    };
    destroyChildren();
    if (record->instance != nullptr) record->instance->destroy();
    // Its destructor may have shown panels of its own.
    destroyChildren();
    m_timers.removeOwner(serial);
    m_devices.removeListener(record->host.get());
    for (auto* panels : {&record->panels, &record->hiddenPanels}) {
        for (auto& [id, shown] : *panels) m_retired.push_back(std::move(shown));
        panels->clear();
    }

    if (panel* holder = findPanel(record->parent, record->panelId)) {
        if (auto* place = dynamic_cast<component_control*>(holder->find(record->controlId))) {
            if (place->child() == serial) place->setChild(0);
        }
    }
    if (record->host->outstandingTexts() > 0) {
        debugLine("panel_host::destroyComponent " + record->controlId + " (" + record->library +
                  ") never released " + std::to_string(record->host->outstandingTexts()) +
                  " answer texts");
    }
    m_components.erase(serial);
}

panel_host::component_record* panel_host::findComponent(uint64_t serial) const {
    const auto found = m_components.find(serial);
    return found == m_components.end() ? nullptr : found->second.get();
}

const component_library* panel_host::library(const std::string& deliverable, std::string& reason) {
    auto found = m_libraries.find(deliverable);
    if (found == m_libraries.end()) {
        const std::optional<std::filesystem::path> path = m_componentPath.find(deliverable);
        if (!path) {
            reason = "no " + deliverable + ".so in the component path";
            return nullptr;
        }
        found =
            m_libraries.emplace(deliverable, std::make_unique<component_library>(path->string()))
                .first;
    }
    if (!found->second->isLoaded()) {
        reason = found->second->error();
        return nullptr;
    }
    return found->second.get();
}

std::optional<std::string> panel_host::parentText(uint64_t serial, const std::string& text) {
    operation scope(*this);
    component_record* record = findComponent(serial);
    if (record == nullptr || !record->isCreated()) return std::nullopt;
    const std::optional<std::string> answer = record->instance->parentText(text.c_str());
    finishCall(serial);
    return answer;
}

void panel_host::finishCall(uint64_t serial) {
    const component_record* record = findComponent(serial);
    if (record != nullptr && record->callsInFlight() == 0 && record->doomed)
        destroyComponent(serial);
}

// Controls and events.

void panel_host::putText(uint64_t owner, std::string_view panelId, std::string_view controlId,
                         std::string_view text) {
    panel* holder = findPanel(owner, panelId);
    control* item = holder == nullptr ? nullptr : holder->find(controlId);
    if (item == nullptr) {
        debugLine("panel_host::putText no control " + std::string(controlId) + " on panel " +
                  std::string(panelId) + " for \"" + std::string(text) + "\"");
        return;
    }
    // The kind first: a look at a field costs less than a cast on every text put.
    if (item->kind() == control_kind::component) {
        parentText(static_cast<component_control*>(item)->child(), std::string(text));
        return;
    }
    if (item->kind() == control_kind::error) return;
    if (std::optional<std::string> event = item->put(text)) {
        postEvent(owner, std::string(panelId), std::string(controlId), std::move(*event));
    }
}

std::optional<std::string> panel_host::getText(uint64_t owner, std::string_view panelId,
                                               std::string_view controlId,
                                               std::string_view property) {
    operation scope(*this);
    panel* holder = findPanel(owner, panelId);
    control* item = holder == nullptr ? nullptr : holder->find(controlId);
    if (item == nullptr) return std::nullopt;
    if (auto* place = dynamic_cast<component_control*>(item)) {
        return parentText(place->child(), std::string(kParentReturn) + "=" + std::string(property));
    }
    std::string answer(property);
    answer += '=';
    answer += item->get(property);
    return answer;
}

void panel_host::postEvent(uint64_t owner, const std::string& panelId, const std::string& controlId,
                           std::string event) {
    m_queue.post([this, owner, panelId, controlId, event = std::move(event)] {
        deliverEvent(owner, panelId, controlId, event);
    });
}

void panel_host::deliverEvent(uint64_t owner, const std::string& panelId,
                              const std::string& controlId, const std::string& event) {
    operation scope(*this);
    const panel* holder = findPanel(owner, panelId);
    if (holder == nullptr || holder->find(controlId) == nullptr) return;
    if (!holder->wires().empty()) applyWires(owner, panelId, controlId, event);
    component_record* record = findComponent(owner);
    if (owner == 0 || record == nullptr || !record->isCreated()) return;
    record->instance->button(panelId, controlId, event);
    finishCall(owner);
}

void panel_host::applyWires(uint64_t owner, const std::string& panelId, const std::string& sender,
                            const std::string& event) {
    const panel* holder = findPanel(owner, panelId);
    const parsedMessage message(event.c_str());
    const size_t wireCount = holder->wires().size();
    for (size_t i = 0; i < wireCount; ++i) {
        // What a wire sends may change the panel; stop when it is no longer the one shown.
        panel* current = findPanel(owner, panelId);
        if (current != holder) return;
        const wire_description& wire = current->wires()[i];
        if (!matchesControlPattern(wire.from, sender)) continue;
        if (!wire.event.empty() && wire.event != message.command) continue;
        if (wire.value && *wire.value != message.value) continue;
        if (!wire.mark.empty()) current->setMark(wire.mark, sender);
        if (!wire.navigate.empty()) postNavigate(wire.navigate);
        if (!wire.text) continue;
        const wire_event filled{
            sender, event, &message, [&](std::string_view name) {
                const control* from = current->find(sender);
                if (from == nullptr) return std::string();
                if (const auto* place = dynamic_cast<const component_control*>(from)) {
                    return place->parameter(name);
                }
                return from->get(name);
            }};
        const std::string text = wire.text->expand(filled);
        for (const std::string& target : current->targets(wire, sender)) {
            if (findPanel(owner, panelId) != holder) return;
            putText(owner, panelId, target, text);
        }
    }
}

void panel_host::notifyParent(uint64_t serial, std::string message) {
    const component_record* record = findComponent(serial);
    if (record != nullptr) {
        postEvent(record->parent, record->panelId, record->controlId, std::move(message));
    }
}

facility_listener* panel_host::listenerOf(uint64_t serial) const {
    const component_record* record = findComponent(serial);
    return record == nullptr ? nullptr : record->host.get();
}

void panel_host::postNavigate(std::string target) {
    m_queue.post([this, target = std::move(target)] {
        const std::optional<std::string> file = navigationFile(target);
        if (!file) {
            debugLine("panel_host::navigate no panel file for \"" + target + "\"");
            return;
        }
        showMainPanel(*file);
    });
}

std::optional<std::string> panel_host::navigationFile(std::string_view target) const {
    return m_panels.panelFile(target);
}

void panel_host::simulate(std::vector<simulated_slot> slots) {
    operation scope(*this);
    m_simulation.add(std::move(slots), m_clock.now());
    settle();
}

void panel_host::fireTimer(uint64_t owner, int id) {
    operation scope(*this);
    component_record* record = findComponent(owner);
    if (record == nullptr || !record->isCreated()) return;
    record->instance->timer(id);
    finishCall(owner);
}

// Paths.

result<panel_host::located> panel_host::locate(std::string_view path) const {
    uint64_t owner = 0;
    std::string walked;
    size_t start = 0;
    while (true) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        const size_t colon = segment.find(':');
        const std::string panelId =
            colon == std::string_view::npos ? "1" : std::string(segment.substr(0, colon));
        const std::string controlId(colon == std::string_view::npos ? segment
                                                                    : segment.substr(colon + 1));
        const std::string here = walked + std::string(segment);
        if (controlId.empty() || panelId.empty()) {
            return failed{"no control named in \"" + std::string(path) + "\""};
        }
        const panel* holder = findPanel(owner, panelId);
        if (holder == nullptr) return failed{"no panel " + panelId + " at " + here};
        control* item = holder->find(controlId);
        if (item == nullptr) return failed{"no control " + here};
        if (end == path.size()) return located{owner, panelId, item};
        const auto* place = dynamic_cast<const component_control*>(item);
        if (place == nullptr || place->child() == 0) return failed{here + " is no component"};
        owner = place->child();
        walked = here + "/";
        start = end + 1;
    }
}

bool panel_host::isLive(const located& where) const {
    if (!where.item->isEnabled() || !where.item->isShown()) return false;
    uint64_t owner = where.owner;
    while (owner != 0) {
        const component_record* record = findComponent(owner);
        const panel* holder =
            record == nullptr ? nullptr : findPanel(record->parent, record->panelId);
        const control* place = holder == nullptr ? nullptr : holder->find(record->controlId);
        if (place == nullptr || !place->isEnabled() || !place->isShown()) return false;
        owner = record->parent;
    }
    return true;
}

void panel_host::holdDown(std::string_view path, uint64_t owner) {
    m_held[std::string(path)] = owner;
}

bool panel_host::letGo(std::string_view path, uint64_t owner) {
    const auto held = m_held.find(path);
    if (held == m_held.end()) return false;
    const bool wasHeld = held->second == owner;
    m_held.erase(held);
    return wasHeld;
}

void panel_host::visitView(const std::function<void(const view_panel&)>& visit) const {
    visitOwner(0, 0, "", "", visit);
}

void panel_host::visitOwner(uint64_t owner, uint64_t parentPanel, const std::string& parentControl,
                            const std::string& prefix,
                            const std::function<void(const view_panel&)>& visit) const {
    const component_record* record = findComponent(owner);
    if (record == nullptr) return;
    for (const auto& [panelId, shown] : record->panels) {
        const std::string panelPrefix = prefix + (panelId == "1" ? "" : panelId + ":");
        visit(view_panel{*shown, parentPanel, parentControl, panelPrefix});
        for (const std::unique_ptr<control>& item : shown->controls()) {
            const auto* place = dynamic_cast<const component_control*>(item.get());
            if (place != nullptr && place->child() != 0) {
                visitOwner(place->child(), shown->serial(), item->id(),
                           panelPrefix + item->id() + "/", visit);
            }
        }
    }
}
