#include "facility/devices/facility.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <deque>
#include <utility>

#include <pugixml.hpp>

#include "facility/devices/facility_state.h"
#include "facility/devices/simulated_devices.h"
#include "platform/namedb/database.h"
#include "platform/strings/device_ini.h"
#include "platform/strings/orvo_string.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/ini_lines.h"
#include "platform/win32/path_mapping.h"
#include "platform/win32/private_profile.h"
#include "platform/win32/whole_file.h"

namespace {

constexpr int kSourceDatabase = 0;
constexpr int kDestinationDatabase = 1;
// Longer than any size the facility accepts, so a longer value still reads as too large.
constexpr std::uint32_t kSizeTextLength = 64;

enum class listen_kind { router, info };

// Digits only, blanks around them allowed, and within the int range: a sign, a fraction or an
// overflow is no number.
std::optional<int> wholeNumber(std::string_view text) {
    text = trimIniBlanks(text);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || text.front() == '-' || error != std::errc() ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

std::string rangeText(int first, int last) {
    return std::to_string(first) + " to " + std::to_string(last);
}

// The ranges one listener registered for on one device, of one kind.
struct registration {
    facility_listener* listener = nullptr;
    std::vector<std::pair<int, int>> ranges;

    bool covers(int index) const {
        return std::any_of(ranges.begin(), ranges.end(), [index](const auto& range) {
            return range.first <= index && index <= range.second;
        });
    }
};

// One device: its sizes, names and listeners here, its crosspoints and slots in its state.
struct device_record {
    std::array<int, facility::kDatabaseCount> sizes{};
    std::map<int, database> databases;  // only those with a size
    int slotCount = facility::kMaxSize;
    device_kind kind = device_kind::infodriver;
    std::unique_ptr<device_state> state;
    std::vector<registration> routerListeners;
    std::vector<registration> infoListeners;
    facility_controller* controller = nullptr;
    device_link* link = nullptr;
    bool inSync = true;

    int destinationCount() const { return sizes[kDestinationDatabase]; }
    int sourceCount() const { return sizes[kSourceDatabase]; }
    // The text a crosspoint's revertive carries: the routed source's name, as a router driver
    // reports it; empty for no source or a source without a name.
    std::string crosspointText(int source) const {
        const auto names = databases.find(kSourceDatabase);
        if (source < 1 || names == databases.end()) return {};
        const auto entry = static_cast<unsigned>(source);
        return names->second.hasName(entry) ? names->second.getName(entry).str() : std::string();
    }

    std::vector<registration>& listeners(listen_kind kind) {
        return kind == listen_kind::router ? routerListeners : infoListeners;
    }
    int indexCount(listen_kind kind) const {
        return kind == listen_kind::router ? destinationCount() : slotCount;
    }
};

registration* findRegistration(std::vector<registration>& registrations,
                               facility_listener* listener) {
    const auto found =
        std::find_if(registrations.begin(), registrations.end(),
                     [listener](const registration& r) { return r.listener == listener; });
    return found == registrations.end() ? nullptr : &*found;
}

void forget(std::vector<registration>& registrations, facility_listener* listener) {
    std::erase_if(registrations,
                  [listener](const registration& r) { return r.listener == listener; });
}

// A change waiting to reach its listeners.
struct change {
    enum class what { crosspoint, slot, name };
    what kind;
    int device;
    int index;
    int info;  // the source of a crosspoint, the database of a name
    std::string text;
};

// The size a DatabaseSize value gives: at most kMaxSize, 0 when missing or not a number.
int sizeFromText(std::string_view text, const std::string& where) {
    text = trimIniBlanks(text);
    if (text.empty()) return 0;
    if (text.find_first_not_of("0123456789") != std::string_view::npos) {
        debugLine("facility::facility " + where + " is no size: " + std::string(text));
        return 0;
    }
    const std::optional<int> size = wholeNumber(text);
    if (!size || *size > facility::kMaxSize) {
        debugLine("facility::facility " + where + " is more than " +
                  std::to_string(facility::kMaxSize) + ": " + std::string(text));
        return facility::kMaxSize;
    }
    return *size;
}

// The kind of a device that has no destinations, from the type of its first instance.
device_kind kindOfType(std::string_view type) {
    if (type == "driver_status" || type == "workstation_status") return device_kind::status;
    if (type == "network_link") return device_kind::link;
    return device_kind::infodriver;
}

// Gives the device its kind and the simulated state of that kind.
void startDevice(device_record& device, std::string_view type) {
    if (device.destinationCount() > 0) {
        device.kind = device_kind::router;
        device.state = std::make_unique<simulated_router>(device.destinationCount());
    } else {
        device.kind = kindOfType(type);
        device.state = std::make_unique<simulated_infodriver>();
    }
}

// Reads the device's ini and the name databases it gives sizes for. An ini that is missing or
// cannot be read gives a device without databases and one debug line.
void loadDevice(device_record& device, int number, const std::string& folder) {
    const std::string ini = deviceIniPath(orvo_string(folder), number).str();
    std::string contents;
    const whole_file_read outcome = readWholeFile(mapWindowsPath(ini), contents);
    if (outcome != whole_file_read::read) {
        debugLine("facility::facility cannot read " + ini +
                  (outcome == whole_file_read::missing ? ": missing" : ": unreadable"));
        return;
    }
    int largest = 0;
    for (int n = 0; n < facility::kDatabaseCount; ++n) {
        const std::string key = "DatabaseSize_" + std::to_string(n);
        char text[kSizeTextLength];
        GetPrivateProfileString("Database", key.c_str(), "", text, sizeof text, ini.c_str());
        const int size = sizeFromText(text, ini + " " + key);
        if (size == 0) continue;
        device.sizes[n] = size;
        largest = std::max(largest, size);
        device.databases.try_emplace(n, static_cast<unsigned>(number), static_cast<unsigned>(n),
                                     orvo_string(folder));
    }
    if (largest > 0) device.slotCount = largest;
}

}  // namespace

struct facility::state {
    std::string folder;
    std::vector<instance_entry> instances;
    std::map<int, device_record> devices;
    std::deque<change> pending;
    bool delivering = false;
    std::uint64_t revision = 0;
    take_observer* takes = nullptr;

    void loadInstances();
    std::optional<instance_entry> instanceFrom(const pugi::xml_node& element);

    const device_record* find(int device) const {
        const auto found = devices.find(device);
        return found == devices.end() ? nullptr : &found->second;
    }
    device_record* find(int device) {
        const auto found = devices.find(device);
        return found == devices.end() ? nullptr : &found->second;
    }
    // The device, or null with one debug line for method.
    device_record* knownDevice(const char* method, int device);
    // The database of a known device, or null with one debug line for method.
    const ::database* knownDatabase(const char* method, int device, int number) const;
    // The device when index is one of its slots, else null with one debug line for method.
    device_record* knownSlot(const char* method, int device, int index);
    // Whether index is an entry of the database, with one debug line for method when it is not.
    bool hasIndex(const char* method, int device, int number, int index) const;

    void listen(const char* method, listen_kind kind, facility_listener* listener, int device,
                int first, int last, bool add);
    void poll(const char* method, listen_kind kind, facility_listener* listener, int device,
              int first, int last);
    // Every crosspoint and slot change: the device's state takes it, the revision counts it and
    // the listeners hear of it.
    void apply(device_record& device, change made);
    // route and take; origin is null for a route that is no take.
    bool route(const route_origin* origin, int device, int source, int destination);
    void deliver(change made);
    void send(const change& made);
    static bool hears(device_record& device, const change& made, facility_listener* listener);
};

void facility::state::loadInstances() {
    const std::string path = folder + "\\instances.xml";
    std::string contents;
    const whole_file_read outcome = readWholeFile(mapWindowsPath(path), contents);
    if (outcome != whole_file_read::read) {
        debugLine("facility::facility cannot read " + path +
                  (outcome == whole_file_read::missing ? ": missing" : ": unreadable"));
        return;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(contents.data(), contents.size());
    if (!result) {
        debugLine("facility::facility cannot read " + path + ": " + result.description() +
                  " at offset " + std::to_string(result.offset));
        return;
    }
    for (const pugi::xml_node& element : document.document_element().children()) {
        if (element.type() != pugi::node_element) continue;
        std::optional<instance_entry> entry = instanceFrom(element);
        if (!entry) continue;
        if (entry->device > 0 && !devices.contains(entry->device)) {
            device_record& device = devices[entry->device];
            loadDevice(device, entry->device, folder);
            startDevice(device, entry->type);
        }
        instances.push_back(std::move(*entry));
    }
}

std::optional<instance_entry> facility::state::instanceFrom(const pugi::xml_node& element) {
    instance_entry entry;
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        entry.attributes.emplace(attribute.name(), attribute.value());
    }
    entry.name = element.attribute("id").value();
    entry.type = element.attribute("type").value();
    const std::string where = "facility::facility instances.xml: ";
    if (entry.name.empty()) {
        debugLine(where + "an element <" + element.name() + "> without an id is no instance");
        return std::nullopt;
    }
    const auto isNamed = [&entry](const instance_entry& other) { return other.name == entry.name; };
    if (std::any_of(instances.begin(), instances.end(), isNamed)) {
        debugLine(where + "a second instance " + entry.name + " is left out");
        return std::nullopt;
    }
    for (auto [key, field] :
         {std::pair("device", &entry.device), std::pair("offset", &entry.offset)}) {
        const pugi::xml_attribute attribute = element.attribute(key);
        if (!attribute) continue;
        const std::optional<int> number = wholeNumber(attribute.value());
        if (!number) {
            debugLine(where + "instance " + entry.name + " has " + key + " \"" + attribute.value() +
                      "\", no number: left out");
            return std::nullopt;
        }
        *field = *number;
    }
    return entry;
}

device_record* facility::state::knownDevice(const char* method, int device) {
    device_record* found = find(device);
    if (found == nullptr) {
        debugLine(std::string("facility::") + method + " no device " + std::to_string(device));
    }
    return found;
}

device_record* facility::state::knownSlot(const char* method, int device, int index) {
    device_record* found = knownDevice(method, device);
    if (found != nullptr && (index < 1 || index > found->slotCount)) {
        debugLine(std::string("facility::") + method + " device " + std::to_string(device) +
                  " has slots " + rangeText(1, found->slotCount) + ", not " +
                  std::to_string(index));
        return nullptr;
    }
    return found;
}

const ::database* facility::state::knownDatabase(const char* method, int device, int number) const {
    const device_record* found = find(device);
    if (found == nullptr) {
        debugLine(std::string("facility::") + method + " no device " + std::to_string(device));
        return nullptr;
    }
    const auto names = found->databases.find(number);
    if (names == found->databases.end()) {
        debugLine(std::string("facility::") + method + " device " + std::to_string(device) +
                  " has no database " + std::to_string(number));
        return nullptr;
    }
    return &names->second;
}

bool facility::state::hasIndex(const char* method, int device, int number, int index) const {
    const int size = find(device)->sizes[static_cast<std::size_t>(number)];
    if (index >= 1 && index <= size) return true;
    debugLine(std::string("facility::") + method + " device " + std::to_string(device) +
              " database " + std::to_string(number) + " has indexes " + rangeText(1, size) +
              ", not " + std::to_string(index));
    return false;
}

void facility::state::listen(const char* method, listen_kind kind, facility_listener* listener,
                             int device, int first, int last, bool add) {
    assert(listener != nullptr);
    device_record* found = knownDevice(method, device);
    if (found == nullptr) return;
    std::vector<registration>& registrations = found->listeners(kind);
    registration* entry = findRegistration(registrations, listener);
    if (entry == nullptr) entry = &registrations.emplace_back(registration{listener, {}});
    if (!add) entry->ranges.clear();

    const int count = found->indexCount(kind);
    const int from = std::max(first, 1);
    const int to = std::min(last, count);
    if (from <= to) entry->ranges.emplace_back(from, to);
    if (first > last || from != first || to != last) {
        debugLine(std::string("facility::") + method + " device " + std::to_string(device) +
                  " has indexes " + rangeText(1, count) + ", not " + rangeText(first, last));
    }
}

void facility::state::poll(const char* method, listen_kind kind, facility_listener* listener,
                           int device, int first, int last) {
    assert(listener != nullptr);
    const device_record* found = knownDevice(method, device);
    if (found == nullptr) return;
    const int count = found->indexCount(kind);
    const int from = std::max(first, 1);
    const int to = std::min(last, count);
    if (first > last || from != first || to != last) {
        debugLine(std::string("facility::") + method + " device " + std::to_string(device) +
                  " has indexes " + rangeText(1, count) + ", not " + rangeText(first, last));
    }
    // What a device out of sync holds may be stale: better no answer than a wrong one.
    if (!found->inSync) return;
    for (int index = from; index <= to; ++index) {
        if (kind == listen_kind::router) {
            const int source = found->state->routedSource(index);
            listener->revertive(device, index, source, found->crosspointText(source));
        } else {
            const std::string* text = found->state->slot(index);
            listener->revertive(device, index, 0, text == nullptr ? std::string() : *text);
        }
    }
}

void facility::state::apply(device_record& device, change made) {
    if (made.kind == change::what::crosspoint) {
        device.state->route(made.index, made.info);
    } else {
        device.state->changeSlot(made.index, made.text);
    }
    ++revision;
    deliver(std::move(made));
}

void facility::state::deliver(change made) {
    pending.push_back(std::move(made));
    // A change made by a listener while it hears another waits for that one to reach everybody.
    if (delivering) return;
    struct delivering_scope {
        state& owner;
        explicit delivering_scope(state& s) : owner(s) { owner.delivering = true; }
        ~delivering_scope() {
            owner.delivering = false;
            owner.pending.clear();
        }
    } scope(*this);
    while (!pending.empty()) {
        const change next = std::move(pending.front());
        pending.pop_front();
        send(next);
    }
}

bool facility::state::hears(device_record& device, const change& made,
                            facility_listener* listener) {
    switch (made.kind) {
        case change::what::crosspoint: {
            if (!device.inSync) return false;
            const registration* entry = findRegistration(device.routerListeners, listener);
            return entry != nullptr && entry->covers(made.index);
        }
        case change::what::slot: {
            if (!device.inSync) return false;
            const registration* entry = findRegistration(device.infoListeners, listener);
            return entry != nullptr && entry->covers(made.index);
        }
        case change::what::name:
            return findRegistration(device.routerListeners, listener) != nullptr ||
                   findRegistration(device.infoListeners, listener) != nullptr;
    }
    return false;
}

void facility::state::send(const change& made) {
    device_record& device = devices.at(made.device);
    std::vector<facility_listener*> recipients;
    for (const auto* registrations : {&device.routerListeners, &device.infoListeners}) {
        for (const registration& entry : *registrations) {
            if (std::find(recipients.begin(), recipients.end(), entry.listener) ==
                    recipients.end() &&
                hears(device, made, entry.listener)) {
                recipients.push_back(entry.listener);
            }
        }
    }
    for (facility_listener* listener : recipients) {
        // Asked again: an earlier listener may have unregistered or removed this one.
        if (!hears(device, made, listener)) continue;
        if (made.kind == change::what::name) {
            listener->databaseChanged(made.device, made.info, made.index, made.text);
        } else {
            listener->revertive(made.device, made.index,
                                made.kind == change::what::crosspoint ? made.info : 0, made.text);
        }
    }
}

facility::facility(std::string configFolder) : m_state(std::make_unique<state>()) {
    m_state->folder = std::move(configFolder);
    m_state->loadInstances();
    // A real router always has every destination on some source: a router starts from the
    // routing its crosspoints file states, which a saved state read later replaces.
    for (const auto& [number, device] : m_state->devices) {
        if (device.kind != device_kind::router) continue;
        char name[32];
        std::snprintf(name, sizeof name, "\\crosspoints_%03d.txt", number);
        const std::string path = m_state->folder + name;
        std::string contents;
        const whole_file_read outcome = readWholeFile(mapWindowsPath(path), contents);
        if (outcome == whole_file_read::read) {
            applyCrosspoints(*this, number, contents, path);
        } else if (outcome == whole_file_read::failed) {
            debugLine("facility::facility cannot read " + path + ": unreadable");
        }
    }
}

facility::~facility() = default;

const std::string& facility::configFolder() const { return m_state->folder; }

std::optional<instance_entry> facility::instance(std::string_view name) const {
    for (const instance_entry& entry : m_state->instances) {
        if (entry.name == name) return entry;
    }
    return std::nullopt;
}

const std::vector<instance_entry>& facility::instances() const { return m_state->instances; }

std::optional<std::string> facility::name(int device, int database, int index) const {
    const std::optional<std::string_view> found = nameView(device, database, index);
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

std::optional<std::string_view> facility::nameView(int device, int database, int index) const {
    const ::database* names = m_state->knownDatabase("name", device, database);
    if (names == nullptr || !m_state->hasIndex("name", device, database, index)) {
        return std::nullopt;
    }
    const orvo_string* entry = names->entryOf(static_cast<unsigned>(index));
    if (entry == nullptr) return std::nullopt;
    return std::string_view(entry->str());
}

int facility::indexOf(int device, int database, std::string_view name) const {
    const ::database* names = m_state->knownDatabase("indexOf", device, database);
    if (names == nullptr) return 0;
    const unsigned index = names->getIndex(std::string(name));
    // An entry past the database's size is not part of it.
    return static_cast<int>(index) <= databaseSize(device, database) ? static_cast<int>(index) : 0;
}

bool facility::rename(int device, int database, int index, std::string_view name) {
    if (m_state->knownDatabase("rename", device, database) == nullptr ||
        !m_state->hasIndex("rename", device, database, index)) {
        return false;
    }
    device_record& found = m_state->devices.at(device);
    const std::string text(name);
    if (found.link != nullptr) {
        found.link->rename(device, database, index, text);
        return true;
    }
    ::database& names = found.databases.at(database);
    if (!names.writeName(static_cast<unsigned>(index), text)) {
        debugLine("facility::rename device " + std::to_string(device) + " database " +
                  std::to_string(database) + " index " + std::to_string(index) +
                  ": the file cannot hold the name or cannot be written");
        return false;
    }
    m_state->deliver({change::what::name, device, index, database, text});
    return true;
}

int facility::databaseSize(int device, int database) const {
    const device_record* found = m_state->find(device);
    if (found == nullptr || database < 0 || database >= kDatabaseCount) return 0;
    return found->sizes[static_cast<std::size_t>(database)];
}

std::optional<device_kind> facility::kind(int device) const {
    const device_record* found = m_state->find(device);
    if (found == nullptr) return std::nullopt;
    return found->kind;
}

bool facility::isRouter(int device) const { return kind(device) == device_kind::router; }

std::optional<index_range> facility::crosspointsOfSlotRange(int device, int first, int last) const {
    if (!isRouter(device)) return std::nullopt;
    const int destinations = destinationCount(device);
    if (first < 1 || first > destinations) return std::nullopt;
    return index_range{first, std::min(last, destinations)};
}

int facility::destinationCount(int device) const {
    const device_record* found = m_state->find(device);
    return found == nullptr ? 0 : found->destinationCount();
}

int facility::slotCount(int device) const {
    const device_record* found = m_state->find(device);
    return found == nullptr ? 0 : found->slotCount;
}

bool facility::route(int device, int source, int destination) {
    return m_state->route(nullptr, device, source, destination);
}

bool facility::take(const route_origin& origin, int device, int source, int destination) {
    return m_state->route(&origin, device, source, destination);
}

void facility::setTakeObserver(take_observer* observer) { m_state->takes = observer; }

bool facility::state::route(const route_origin* origin, int device, int source, int destination) {
    const char* method = origin == nullptr ? "route" : "take";
    device_record* found = knownDevice(method, device);
    if (found == nullptr) return false;
    if (destination < 1 || destination > found->destinationCount() || source < 0 ||
        source > found->sourceCount()) {
        debugLine(std::string("facility::") + method + " device " + std::to_string(device) +
                  " has sources " + rangeText(1, found->sourceCount()) + " and destinations " +
                  rangeText(1, found->destinationCount()) + ", not " + std::to_string(source) +
                  " to " + std::to_string(destination));
        return false;
    }
    // Heard before the listeners, so the record of a take is there when its revertive goes out.
    if (origin != nullptr && takes != nullptr) {
        takes->taken(*origin, device, destination, found->state->routedSource(destination), source,
                     found->link == nullptr);
    }
    if (found->link != nullptr) {
        found->link->route(device, source, destination,
                           origin == nullptr ? route_origin{} : *origin);
        return true;
    }
    apply(*found,
          {change::what::crosspoint, device, destination, source, found->crosspointText(source)});
    return true;
}

int facility::routedSource(int device, int destination) const {
    const device_record* found = m_state->find(device);
    if (found == nullptr || destination < 1 || destination > found->destinationCount()) return 0;
    return found->state->routedSource(destination);
}

bool facility::writeSlot(int device, int index, std::string_view text) {
    device_record* found = m_state->knownSlot("writeSlot", device, index);
    if (found == nullptr) return false;
    if (found->controller != nullptr) {
        found->controller->heldWrite(device, index, std::string(text));
        return true;
    }
    return changeSlot(device, index, text);
}

bool facility::changeSlot(int device, int index, std::string_view text) {
    device_record* found = m_state->knownSlot("changeSlot", device, index);
    if (found == nullptr) return false;
    if (found->link != nullptr) {
        found->link->changeSlot(device, index, std::string(text));
        return true;
    }
    m_state->apply(*found, {change::what::slot, device, index, 0, std::string(text)});
    return true;
}

bool facility::setController(int device, facility_controller* controller) {
    device_record* found = m_state->knownDevice("setController", device);
    if (found == nullptr) return false;
    found->controller = controller;
    return true;
}

facility_controller* facility::controller(int device) const {
    const device_record* found = m_state->find(device);
    return found == nullptr ? nullptr : found->controller;
}

std::string facility::slot(int device, int index) const {
    const device_record* found = m_state->find(device);
    const std::string* text = found == nullptr ? nullptr : found->state->slot(index);
    return text == nullptr ? std::string() : *text;
}

bool facility::setLink(int device, device_link* link) {
    device_record* found = m_state->knownDevice("setLink", device);
    if (found == nullptr) return false;
    found->link = link;
    return true;
}

bool facility::reportRoute(int device, int destination, int source) {
    device_record* found = m_state->knownDevice("reportRoute", device);
    if (found == nullptr) return false;
    if (destination < 1 || destination > found->destinationCount() || source < 0 ||
        source > found->sourceCount()) {
        debugLine("facility::reportRoute device " + std::to_string(device) + " has sources " +
                  rangeText(1, found->sourceCount()) + " and destinations " +
                  rangeText(1, found->destinationCount()) + ", not " + std::to_string(source) +
                  " to " + std::to_string(destination));
        return false;
    }
    if (m_state->takes != nullptr) m_state->takes->routeReported(device, destination, source);
    m_state->apply(*found, {change::what::crosspoint, device, destination, source,
                            found->crosspointText(source)});
    return true;
}

bool facility::reportSlot(int device, int index, std::string_view text) {
    device_record* found = m_state->knownSlot("reportSlot", device, index);
    if (found == nullptr) return false;
    m_state->apply(*found, {change::what::slot, device, index, 0, std::string(text)});
    return true;
}

bool facility::reportName(int device, int database, int index, std::string_view name) {
    if (m_state->knownDatabase("reportName", device, database) == nullptr ||
        !m_state->hasIndex("reportName", device, database, index)) {
        return false;
    }
    ::database& names = m_state->devices.at(device).databases.at(database);
    const auto entry = static_cast<unsigned>(index);
    if (names.hasName(entry) && names.getName(entry).str() == name) return true;
    const std::string text(name);
    names.updateName(entry, orvo_string(text));
    m_state->deliver({change::what::name, device, index, database, text});
    return true;
}

void facility::setInSync(int device, bool inSync) {
    device_record* found = m_state->knownDevice("setInSync", device);
    if (found == nullptr || found->inSync == inSync) return;
    found->inSync = inSync;
    if (!inSync) return;
    // What each listener missed while the device was out of sync, as a poll would tell it.
    for (const listen_kind kind : {listen_kind::router, listen_kind::info}) {
        const std::vector<registration> registrations = found->listeners(kind);
        for (const registration& entry : registrations) {
            // Asked again: an earlier listener may have removed this one.
            if (findRegistration(found->listeners(kind), entry.listener) == nullptr) continue;
            for (const auto& [first, last] : entry.ranges) {
                m_state->poll("setInSync", kind, entry.listener, device, first, last);
            }
        }
    }
}

bool facility::inSync(int device) const {
    const device_record* found = m_state->find(device);
    return found != nullptr && found->inSync;
}

bool facility::resyncing() const {
    return std::any_of(instances().begin(), instances().end(), [this](const instance_entry& entry) {
        return kind(entry.device) && !inSync(entry.device);
    });
}

void facility::clearState(int device) {
    device_record* found = m_state->knownDevice("clearState", device);
    if (found == nullptr) return;
    if (found->kind == device_kind::router) {
        found->state = std::make_unique<simulated_router>(found->destinationCount());
    } else {
        found->state = std::make_unique<simulated_infodriver>();
    }
    ++m_state->revision;
}

std::uint64_t facility::stateRevision() const { return m_state->revision; }

void facility::visitState(
    const std::function<void(int device, int destination, int source)>& onRoute,
    const std::function<void(int device, int index, const std::string& text)>& onSlot) const {
    for (const auto& entry : m_state->devices) {
        const int number = entry.first;
        entry.second.state->visit(
            [&](int destination, int source) { onRoute(number, destination, source); },
            [&](int index, const std::string& text) {
                if (!text.empty()) onSlot(number, index, text);
            });
    }
}

void facility::registerRouter(facility_listener* listener, int device, int first, int last,
                              bool add) {
    m_state->listen("registerRouter", listen_kind::router, listener, device, first, last, add);
}

void facility::registerInfo(facility_listener* listener, int device, int first, int last,
                            bool add) {
    m_state->listen("registerInfo", listen_kind::info, listener, device, first, last, add);
}

void facility::unregisterRouter(facility_listener* listener, int device) {
    device_record* found = m_state->knownDevice("unregisterRouter", device);
    if (found != nullptr) forget(found->routerListeners, listener);
}

void facility::unregisterInfo(facility_listener* listener, int device) {
    device_record* found = m_state->knownDevice("unregisterInfo", device);
    if (found != nullptr) forget(found->infoListeners, listener);
}

void facility::registerSlots(facility_listener* slots, facility_listener* crosspoints, int device,
                             int first, int last, bool add) {
    registerInfo(slots, device, first, last, add);
    // A router reports its routes as its slots too, so whoever registers a router with IR
    // (push-to-indicate does) hears the crosspoints of the range it has.
    if (const std::optional<index_range> range = crosspointsOfSlotRange(device, first, last)) {
        registerRouter(crosspoints, device, range->first, range->last, add);
    }
}

void facility::unregisterSlots(facility_listener* slots, facility_listener* crosspoints,
                               int device) {
    unregisterInfo(slots, device);
    if (isRouter(device)) unregisterRouter(crosspoints, device);
}

void facility::pollRouter(facility_listener* listener, int device, int first, int last) {
    m_state->poll("pollRouter", listen_kind::router, listener, device, first, last);
}

void facility::pollInfo(facility_listener* listener, int device, int first, int last) {
    m_state->poll("pollInfo", listen_kind::info, listener, device, first, last);
}

void facility::removeListener(facility_listener* listener) {
    for (auto& [number, device] : m_state->devices) {
        forget(device.routerListeners, listener);
        forget(device.infoListeners, listener);
    }
}

std::optional<slot_address> driverStatusSlot(const facility& devices, std::string_view name) {
    const std::optional<instance_entry> status = devices.instance("status_" + std::string(name));
    if (!status || status->device <= 0) return std::nullopt;
    return slot_address{status->device, status->offset};
}

std::vector<int> workstationStatusDevices(const facility& devices) {
    std::vector<int> found;
    for (const instance_entry& entry : devices.instances()) {
        if (entry.device > 0 && entry.type == "workstation_status" &&
            std::find(found.begin(), found.end(), entry.device) == found.end()) {
            found.push_back(entry.device);
        }
    }
    return found;
}
