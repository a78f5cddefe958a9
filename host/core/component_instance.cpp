#include "host/core/component_instance.h"

#include <utility>

#include "host/core/component_call.h"

namespace {

// Counts one call in flight for as long as it lives.
class in_flight final {
public:
    explicit in_flight(int& calls) : m_calls(calls) { ++m_calls; }
    ~in_flight() { --m_calls; }
    in_flight(const in_flight&) = delete;
    in_flight& operator=(const in_flight&) = delete;

private:
    int& m_calls;
};

}  // namespace

component_instance::component_instance(const component_library& library, std::string libraryName,
                                       std::string path)
    : m_library(library), m_libraryName(std::move(libraryName)), m_path(std::move(path)) {}

bool component_instance::create(orvo_host* host, const std::string& data) {
    const in_flight counted(m_callsInFlight);
    m_component.reset(component_call::guarded(m_libraryName, m_path, "create",
                                              [&] { return m_library.create(host, data); }));
    return m_component != nullptr;
}

char* component_instance::dispatch(void* data, int code) {
    if (m_component == nullptr) return nullptr;
    const in_flight counted(m_callsInFlight);
    return component_call::guarded(m_libraryName, m_path, component_call::dispatchName(code),
                                   [&] { return m_component->dispatch(data, code); });
}

std::optional<std::string> component_instance::parentText(const char* text) {
    if (m_component == nullptr) return std::nullopt;
    const in_flight counted(m_callsInFlight);
    // The ABI hands the component a writable text; it gets a copy of its own.
    std::string sent = text == nullptr ? std::string() : std::string(text);
    char* const data = text == nullptr ? nullptr : sent.data();
    // One guarded call: the answer is released by the same call that took it.
    return component_call::guarded(
        m_libraryName, m_path, component_call::dispatchName(kDispatchParentText),
        [&]() -> std::optional<std::string> {
            char* answer = m_component->dispatch(data, kDispatchParentText);
            if (answer == nullptr) return std::nullopt;
            std::string copy = answer;
            m_component->dispatch(answer, kDispatchRelease);
            return copy;
        });
}

void component_instance::button(const std::string& panel, const std::string& id,
                                const std::string& event) {
    parsedMessage message(event.c_str());
    orvo_button_record record{{nullptr, nullptr}, panel.c_str(), id.c_str(), &message};
    dispatch(&record, kDispatchButton);
}

void component_instance::revertive(int device, int index, int info, const std::string& sInfo) {
    orvo_revertive_record record{device, 0, index, info, sInfo.c_str()};
    dispatch(&record, kDispatchRevertive);
}

void component_instance::database(int device, int database, int index, const std::string& sInfo) {
    orvo_database_record record{device, database, index, 0, sInfo.c_str()};
    dispatch(&record, kDispatchDatabase);
}

void component_instance::timer(int id) {
    dispatch(reinterpret_cast<void*>(static_cast<intptr_t>(id)), kDispatchTimer);
}

void component_instance::extra(intptr_t value) {
    dispatch(reinterpret_cast<void*>(value), kDispatchExtra);
}

void component_instance::destroy() {
    if (m_component == nullptr) return;
    const in_flight counted(m_callsInFlight);
    // Gone from here before its destructor runs, so nothing it sends meanwhile reaches it again.
    std::unique_ptr<orvo_client_callback> gone = std::move(m_component);
    // Not guarded: the ABI's destructor is noexcept, so a throw in it ends in std::terminate
    // inside the component, and the fatal-signal line names it.
    const component_call deleting(m_libraryName, m_path, "destructor");
    gone.reset();
}
