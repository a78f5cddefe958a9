// facility_stand_in.cpp: a small in-memory facility behind the real facility's header, so the
// panel host builds and its tests run before the simulated devices are part of this tree. It
// reads instances.xml of the configuration folder; names, crosspoints and slots live in memory
// (any device and number above 0 is accepted), and listeners hear of changes as the header says.
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include <pugixml.hpp>

#include "platform/facility/facility.h"

struct facility::state {
    struct registration {
        facility_listener* listener;
        int device;
        int first;
        int last;
        bool router;
    };

    std::vector<instance_entry> instances;
    std::map<std::tuple<int, int, int>, std::string> names;
    std::map<std::pair<int, int>, int> routes;
    std::map<std::pair<int, int>, std::string> slots;
    std::vector<registration> registrations;

    void add(facility_listener* listener, int device, int first, int last, bool add, bool router) {
        if (!add) drop(listener, device, router);
        registrations.push_back({listener, device, first, last, router});
    }
    void drop(facility_listener* listener, int device, bool router) {
        std::erase_if(registrations, [&](const registration& r) {
            return r.listener == listener && r.device == device && r.router == router;
        });
    }
    // Listeners registered for index, each once, in registration order.
    std::vector<facility_listener*> listenersOf(int device, int index, bool router) const {
        std::vector<facility_listener*> found;
        for (const registration& r : registrations) {
            if (r.device == device && r.router == router && index >= r.first && index <= r.last &&
                std::find(found.begin(), found.end(), r.listener) == found.end()) {
                found.push_back(r.listener);
            }
        }
        return found;
    }
};

facility::facility(std::string configFolder) : m_state(std::make_unique<state>()) {
    pugi::xml_document document;
    if (!document.load_file((configFolder + "/instances.xml").c_str())) return;
    for (const pugi::xml_node& node : document.document_element().children()) {
        instance_entry entry;
        entry.name = node.attribute("id").value();
        entry.device = node.attribute("device").as_int();
        entry.offset = node.attribute("offset").as_int();
        entry.type = node.attribute("type").value();
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            entry.attributes[attribute.name()] = attribute.value();
        }
        m_state->instances.push_back(std::move(entry));
    }
}

facility::~facility() = default;

std::optional<instance_entry> facility::instance(std::string_view name) const {
    for (const instance_entry& entry : m_state->instances) {
        if (entry.name == name) return entry;
    }
    return std::nullopt;
}

const std::vector<instance_entry>& facility::instances() const { return m_state->instances; }

std::optional<std::string> facility::name(int device, int database, int index) const {
    const auto found = m_state->names.find({device, database, index});
    if (found == m_state->names.end()) return std::nullopt;
    return found->second;
}

int facility::indexOf(int device, int database, std::string_view name) const {
    for (const auto& [key, text] : m_state->names) {
        if (std::get<0>(key) == device && std::get<1>(key) == database && text == name) {
            return std::get<2>(key);
        }
    }
    return 0;
}

bool facility::rename(int device, int database, int index, std::string_view name) {
    if (device < 1 || index < 1) return false;
    m_state->names[{device, database, index}] = std::string(name);
    std::set<facility_listener*> told;
    const std::vector<state::registration> registrations = m_state->registrations;
    for (const state::registration& r : registrations) {
        if (r.device == device && told.insert(r.listener).second) {
            r.listener->databaseChanged(device, database, index, std::string(name));
        }
    }
    return true;
}

int facility::databaseSize(int device, int database) const {
    (void)device;
    (void)database;
    return 0;
}

bool facility::route(int device, int source, int destination) {
    if (device < 1 || source < 0 || destination < 1) return false;
    m_state->routes[{device, destination}] = source;
    for (facility_listener* listener : m_state->listenersOf(device, destination, true)) {
        listener->revertive(device, destination, source, "");
    }
    return true;
}

int facility::routedSource(int device, int destination) const {
    const auto found = m_state->routes.find({device, destination});
    return found == m_state->routes.end() ? 0 : found->second;
}

bool facility::writeSlot(int device, int index, std::string_view text) {
    if (device < 1 || index < 1) return false;
    m_state->slots[{device, index}] = std::string(text);
    for (facility_listener* listener : m_state->listenersOf(device, index, false)) {
        listener->revertive(device, index, 0, std::string(text));
    }
    return true;
}

std::string facility::slot(int device, int index) const {
    const auto found = m_state->slots.find({device, index});
    return found == m_state->slots.end() ? std::string() : found->second;
}

void facility::registerRouter(facility_listener* listener, int device, int first, int last,
                              bool add) {
    m_state->add(listener, device, first, last, add, true);
}

void facility::registerInfo(facility_listener* listener, int device, int first, int last,
                            bool add) {
    m_state->add(listener, device, first, last, add, false);
}

void facility::unregisterRouter(facility_listener* listener, int device) {
    m_state->drop(listener, device, true);
}

void facility::unregisterInfo(facility_listener* listener, int device) {
    m_state->drop(listener, device, false);
}

void facility::pollRouter(facility_listener* listener, int device, int first, int last) {
    for (int destination = first; destination <= last && destination - first < kMaxSize;
         ++destination) {
        listener->revertive(device, destination, routedSource(device, destination), "");
    }
}

void facility::pollInfo(facility_listener* listener, int device, int first, int last) {
    for (int index = first; index <= last && index - first < kMaxSize; ++index) {
        listener->revertive(device, index, 0, slot(device, index));
    }
}

void facility::removeListener(facility_listener* listener) {
    std::erase_if(m_state->registrations,
                  [&](const state::registration& r) { return r.listener == listener; });
}
