// panel_host_commands.cpp: what the panel host does with each command text a component sends,
// and what it answers.
#include <algorithm>
#include <array>

#include "host/panel/component_control.h"
#include "host/panel/component_host.h"
#include "host/panel/control.h"
#include "host/panel/panel.h"
#include "host/panel/panel_file.h"
#include "host/panel/panel_host.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/name_value.h"
#include "protocol/orvo_keywords.h"

namespace {

// CC's last argument: further properties, one name=value a line.
std::vector<std::pair<std::string, std::string>> createdProperties(std::string_view extra) {
    std::vector<std::pair<std::string, std::string>> properties;
    size_t start = 0;
    while (start < extra.size()) {
        const size_t end = std::min(extra.find('\n', start), extra.size());
        const std::optional<name_value> property = splitNameValue(extra.substr(start, end - start));
        if (property && !property->name.empty()) {
            properties.emplace_back(property->name, property->value);
        }
        start = end + 1;
    }
    return properties;
}

// A verb as one number, its length and up to seven characters, so that finding its handler
// compares numbers; 0, which no handler has, for an empty or longer verb.
uint64_t verbKey(std::string_view verb) {
    if (verb.empty() || verb.size() > 7) return 0;
    uint64_t key = verb.size();
    for (const char c : verb) key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

}  // namespace

host_answer panel_host::perform(uint64_t serial, const host_command& command) {
    if (const command_handler handler = handlerOf(command.verb())) {
        return handler(*this, serial, command);
    }
    debugLine("panel_host::perform unknown command " + std::string(command.verb()));
    return host_answer::none();
}

panel_host::command_handler panel_host::handlerOf(std::string_view verb) {
    using command = const host_command&;
    // Register and poll take device first, range second and third; the trailing flags of RM,
    // RC and IW and RC's extra text change nothing here.
    struct verb_handler {
        std::string_view verb;
        command_handler handler;
    };
    struct keyed_handler {
        uint64_t key;
        command_handler handler;
    };
    static const auto kHandlers = [] {
        const verb_handler handlers[] = {
            {kVerbPanelShow,
             [](panel_host& host, uint64_t serial, command c) {
                 return host_answer::success(
                     host.loadPanel(serial, std::string(c.arg(0)), c.arg(1), false, 0, 0));
             }},
            {kVerbPanelPopup,
             [](panel_host& host, uint64_t serial, command c) {
                 const int x = c.intArg(2);
                 const int y = c.intArg(3);
                 if (!c.arg(1).empty()) {
                     return host_answer::success(
                         host.loadPanel(serial, std::string(c.arg(0)), c.arg(1), true, x, y));
                 }
                 // Without a file: the panel already loaded there pops up.
                 panel* shown = host.findPanel(serial, c.arg(0));
                 if (shown != nullptr) shown->setPopup(x, y);
                 return host_answer::success(shown != nullptr);
             }},
            {kVerbPanelRemove,
             [](panel_host& host, uint64_t serial, command c) {
                 return host_answer::success(host.hidePanel(serial, std::string(c.arg(0))));
             }},
            {kVerbPanelDestroy,
             [](panel_host& host, uint64_t serial, command c) {
                 return host_answer::success(host.removePanel(serial, std::string(c.arg(0))));
             }},
            // ES: the panel is complete; it is drawn as it stands already.
            {kVerbPanelShown, [](panel_host&, uint64_t, command) { return host_answer::none(); }},
            {kVerbNavigateAvailable,
             [](panel_host& host, uint64_t, command c) {
                 return host_answer::success(host.navigationFile(c.arg(0)).has_value());
             }},
            {kVerbNavigate,
             [](panel_host& host, uint64_t, command c) {
                 // After the current call: the main view's components, the sender among them, go.
                 host.postNavigate(std::string(c.arg(0)));
                 return host_answer::none();
             }},
            {kVerbTextPut,
             [](panel_host& host, uint64_t serial, command c) {
                 host.putText(serial, c.arg(1), c.arg(2), c.arg(0));
                 return host_answer::none();
             }},
            {kVerbTextGet,
             [](panel_host& host, uint64_t serial, command c) {
                 std::optional<std::string> answer =
                     host.getText(serial, c.arg(0), c.arg(1), c.arg(2));
                 return answer ? host_answer::textAnswer(std::move(*answer)) : host_answer::none();
             }},
            {kVerbMatchControlIds,
             [](panel_host& host, uint64_t serial, command c) {
                 const panel* shown = host.findPanel(serial, c.arg(0));
                 if (shown == nullptr) return host_answer::none();
                 std::string ids;
                 for (const std::string& id : shown->idsBeginningWith(c.arg(1))) {
                     ids += (ids.empty() ? "" : ",") + id;
                 }
                 return ids.empty() ? host_answer::none() : host_answer::textAnswer(std::move(ids));
             }},
            {kVerbTimer,
             [](panel_host& host, uint64_t serial, command c) {
                 if (c.args().size() >= 2) {
                     host.m_timers.start(serial, c.intArg(0), c.intArg(1), host.m_clock.now());
                 } else {
                     host.m_timers.stop(serial, c.intArg(0));
                 }
                 return host_answer::none();
             }},
            {kVerbHostNotify,
             [](panel_host& host, uint64_t serial, command c) {
                 host.notifyParent(serial, std::string(c.arg(0)));
                 return host_answer::none();
             }},
            {kVerbControlCreate, [](panel_host& host, uint64_t serial,
                                    command c) { return host.createControl(serial, c); }},
            {kVerbControlDisable,
             [](panel_host& host, uint64_t serial, command c) {
                 if (control* item = host.namedControl(serial, c)) item->setEnabled(false);
                 return host_answer::none();
             }},
            {kVerbControlEnable,
             [](panel_host& host, uint64_t serial, command c) {
                 if (control* item = host.namedControl(serial, c)) item->setEnabled(true);
                 return host_answer::none();
             }},
            {kVerbControlHide,
             [](panel_host& host, uint64_t serial, command c) {
                 if (control* item = host.namedControl(serial, c)) item->setShown(false);
                 return host_answer::none();
             }},
            {kVerbControlShow,
             [](panel_host& host, uint64_t serial, command c) {
                 if (control* item = host.namedControl(serial, c)) item->setShown(true);
                 return host_answer::none();
             }},
            {kVerbResolveInstance,
             [](panel_host& host, uint64_t, command c) {
                 const std::optional<instance_entry> entry = host.m_devices.instance(c.arg(0));
                 if (!entry) return host_answer::none();
                 return host_answer::textAnswer(std::to_string(entry->device) + " " +
                                                std::to_string(entry->offset));
             }},
            {kVerbRouterName,
             [](panel_host& host, uint64_t, command c) {
                 const std::optional<std::string_view> name =
                     host.m_devices.nameView(c.intArg(0), c.intArg(1), c.intArg(2));
                 return name ? host_answer::textOf(*name) : host_answer::none();
             }},
            {kVerbRouterIndex,
             [](panel_host& host, uint64_t, command c) {
                 return host_answer::integer(
                     host.m_devices.indexOf(c.intArg(0), c.intArg(1), c.arg(2)));
             }},
            {kVerbRouterModify,
             [](panel_host& host, uint64_t, command c) {
                 host.m_devices.rename(c.intArg(0), c.intArg(1), c.intArg(2), c.arg(3));
                 return host_answer::none();
             }},
            {kVerbRouterCrosspoint,
             [](panel_host& host, uint64_t serial, command c) {
                 host.m_devices.take(host.originOf(serial), c.intArg(0), c.intArg(1), c.intArg(2));
                 return host_answer::none();
             }},
            {kVerbInfoWrite,
             [](panel_host& host, uint64_t, command c) {
                 host.m_devices.writeSlot(c.intArg(0), c.intArg(2), c.arg(1));
                 return host_answer::none();
             }},
            {kVerbRouterRegister,
             [](panel_host& host, uint64_t serial, command c) {
                 host.m_devices.registerRouter(host.listenerOf(serial), c.intArg(0), c.intArg(1),
                                               c.intArg(2), c.arg(3) == kRegisterAdd);
                 return host_answer::none();
             }},
            {kVerbInfoRegister,
             [](panel_host& host, uint64_t serial, command c) {
                 facility_listener* listener = host.listenerOf(serial);
                 host.m_devices.registerSlots(listener, listener, c.intArg(0), c.intArg(1),
                                              c.intArg(2), c.arg(3) == kRegisterAdd);
                 return host_answer::none();
             }},
            {kVerbRouterPoll,
             [](panel_host& host, uint64_t serial, command c) {
                 host.m_devices.pollRouter(host.listenerOf(serial), c.intArg(0), c.intArg(1),
                                           c.intArg(2));
                 return host_answer::none();
             }},
            {kVerbInfoPoll,
             [](panel_host& host, uint64_t serial, command c) {
                 host.m_devices.pollInfo(host.listenerOf(serial), c.intArg(0), c.intArg(1),
                                         c.intArg(2));
                 return host_answer::none();
             }},
            {kVerbRouterUnregister,
             [](panel_host& host, uint64_t serial, command c) {
                 host.m_devices.unregisterRouter(host.listenerOf(serial), c.intArg(0));
                 return host_answer::none();
             }},
            {kVerbInfoUnregister,
             [](panel_host& host, uint64_t serial, command c) {
                 facility_listener* listener = host.listenerOf(serial);
                 host.m_devices.unregisterSlots(listener, listener, c.intArg(0));
                 return host_answer::none();
             }},
            // AS: the component is being deleted; everything it had goes with it.
            {kVerbComponentEnd, [](panel_host&, uint64_t, command) { return host_answer::none(); }},
        };
        // Sorted by key once, so that a look-up is a binary search over numbers.
        std::array<keyed_handler, std::size(handlers)> table;
        std::transform(std::begin(handlers), std::end(handlers), table.begin(),
                       [](const verb_handler& entry) {
                           return keyed_handler{verbKey(entry.verb), entry.handler};
                       });
        std::sort(table.begin(), table.end(),
                  [](const keyed_handler& a, const keyed_handler& b) { return a.key < b.key; });
        return table;
    }();
    const uint64_t key = verbKey(verb);
    const auto found = std::lower_bound(
        kHandlers.begin(), kHandlers.end(), key,
        [](const keyed_handler& entry, uint64_t wanted) { return entry.key < wanted; });
    return found == kHandlers.end() || found->key != key ? nullptr : found->handler;
}

host_answer panel_host::createControl(uint64_t serial, const host_command& command) {
    panel* shown = findPanel(serial, command.arg(0));
    control_description description;
    description.id = command.arg(1);
    description.className = command.arg(2);
    description.x = command.intArg(3);
    description.y = command.intArg(4);
    description.width = command.intArg(5);
    description.height = command.intArg(6);
    const std::string_view extra = command.arg(7);
    if (description.className == "component") {
        description.library = std::string(extra);
        description.folder = std::string(extra);
    } else {
        description.properties = createdProperties(extra);
    }
    std::unique_ptr<control> created;
    if (shown != nullptr && !description.id.empty() && shown->find(description.id) == nullptr &&
        (description.className != "component" || isDeliverableName(extra))) {
        created = control::create(description);
    }
    if (created == nullptr) {
        debugLine("panel_host::perform cannot create " + description.className + " control \"" +
                  description.id + "\" on panel " + std::string(command.arg(0)));
        return host_answer::none();
    }
    auto* place = dynamic_cast<component_control*>(created.get());
    shown->add(std::move(created));
    if (place != nullptr) createComponent(serial, std::string(command.arg(0)), *place);
    return host_answer::textAnswer(description.id);
}

control* panel_host::namedControl(uint64_t serial, const host_command& command) {
    panel* shown = findPanel(serial, command.arg(0));
    control* item = shown == nullptr ? nullptr : shown->find(command.arg(1));
    if (item == nullptr) {
        debugLine("panel_host::perform " + std::string(command.verb()) + ": no control " +
                  std::string(command.arg(1)) + " on panel " + std::string(command.arg(0)));
    }
    return item;
}
