// panel_host_commands.cpp: what the panel host does with each command text a component sends,
// and what it answers.
#include <algorithm>
#include <set>

#include "orvo/orvo_keywords.h"
#include "platform/host/component_control.h"
#include "platform/host/component_host.h"
#include "platform/host/control.h"
#include "platform/host/panel.h"
#include "platform/host/panel_file.h"
#include "platform/host/panel_host.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/name_value.h"

namespace {

const std::set<std::string, std::less<>> kPanelVerbs = {
    kVerbPanelShow,  kVerbPanelPopup,        kVerbPanelRemove, kVerbPanelDestroy,
    kVerbPanelShown, kVerbNavigateAvailable, kVerbNavigate};
const std::set<std::string, std::less<>> kControlVerbs = {
    kVerbTextPut,        kVerbTextGet,       kVerbMatchControlIds, kVerbControlCreate,
    kVerbControlDisable, kVerbControlEnable, kVerbControlHide,     kVerbControlShow,
    kVerbTimer,          kVerbHostNotify};
const std::set<std::string, std::less<>> kDeviceVerbs = {
    kVerbResolveInstance,  kVerbRouterName,     kVerbRouterIndex,    kVerbRouterModify,
    kVerbRouterCrosspoint, kVerbRouterRegister, kVerbRouterPoll,     kVerbRouterUnregister,
    kVerbInfoRegister,     kVerbInfoPoll,       kVerbInfoUnregister, kVerbInfoWrite};

// CC's last argument: further properties, one name=value a line.
std::vector<std::pair<std::string, std::string>> createdProperties(const std::string& extra) {
    std::vector<std::pair<std::string, std::string>> properties;
    size_t start = 0;
    while (start < extra.size()) {
        const size_t end = std::min(extra.find('\n', start), extra.size());
        const std::optional<name_value> property =
            splitNameValue(std::string_view(extra).substr(start, end - start));
        if (property && !property->name.empty()) {
            properties.emplace_back(property->name, property->value);
        }
        start = end + 1;
    }
    return properties;
}

}  // namespace

host_answer panel_host::perform(uint64_t serial, const host_command& command) {
    if (kPanelVerbs.count(command.verb) != 0) return performPanelCommand(serial, command);
    if (kControlVerbs.count(command.verb) != 0) return performControlCommand(serial, command);
    if (kDeviceVerbs.count(command.verb) != 0) return performDeviceCommand(serial, command);
    // AS: the component is being deleted; everything it had goes with it.
    if (command.verb != kVerbComponentEnd)
        debugLine("panel_host::perform unknown command " + command.verb);
    return host_answer::none();
}

host_answer panel_host::performPanelCommand(uint64_t serial, const host_command& command) {
    const std::string& verb = command.verb;
    if (verb == kVerbPanelShow)
        return host_answer::success(loadPanel(serial, command.arg(0), command.arg(1), false, 0, 0));
    if (verb == kVerbPanelPopup) {
        const int x = command.intArg(2);
        const int y = command.intArg(3);
        if (!command.arg(1).empty()) {
            return host_answer::success(
                loadPanel(serial, command.arg(0), command.arg(1), true, x, y));
        }
        // Without a file: the panel already loaded there pops up.
        panel* shown = findPanel(serial, command.arg(0));
        if (shown != nullptr) shown->setPopup(x, y);
        return host_answer::success(shown != nullptr);
    }
    if (verb == kVerbPanelRemove) return host_answer::success(hidePanel(serial, command.arg(0)));
    if (verb == kVerbPanelDestroy) return host_answer::success(removePanel(serial, command.arg(0)));
    if (verb == kVerbNavigateAvailable)
        return host_answer::success(navigationFile(command.arg(0)).has_value());
    if (verb == kVerbNavigate) {
        // After the current call: the main view's components, the sender among them, go.
        postNavigate(command.arg(0));
        return host_answer::none();
    }
    // ES: the panel is complete; it is drawn as it stands already.
    return host_answer::none();
}

host_answer panel_host::performControlCommand(uint64_t serial, const host_command& command) {
    const std::string& verb = command.verb;
    if (verb == kVerbTextPut) {
        putText(serial, command.arg(1), command.arg(2), command.arg(0));
        return host_answer::none();
    }
    if (verb == kVerbTextGet) {
        std::optional<std::string> answer =
            getText(serial, command.arg(0), command.arg(1), command.arg(2));
        return answer ? host_answer::textAnswer(std::move(*answer)) : host_answer::none();
    }
    if (verb == kVerbMatchControlIds) {
        const panel* shown = findPanel(serial, command.arg(0));
        if (shown == nullptr) return host_answer::none();
        std::string ids;
        for (const std::string& id : shown->idsBeginningWith(command.arg(1))) {
            ids += (ids.empty() ? "" : ",") + id;
        }
        return ids.empty() ? host_answer::none() : host_answer::textAnswer(std::move(ids));
    }
    if (verb == kVerbTimer) {
        if (command.args.size() >= 2) {
            m_timers.start(serial, command.intArg(0), command.intArg(1), m_clock.now());
        } else {
            m_timers.stop(serial, command.intArg(0));
        }
        return host_answer::none();
    }
    if (verb == kVerbHostNotify) {
        notifyParent(serial, command.arg(0));
        return host_answer::none();
    }
    panel* shown = findPanel(serial, command.arg(0));
    if (verb == kVerbControlCreate) {
        control_description description;
        description.id = command.arg(1);
        description.className = command.arg(2);
        description.x = command.intArg(3);
        description.y = command.intArg(4);
        description.width = command.intArg(5);
        description.height = command.intArg(6);
        const std::string& extra = command.arg(7);
        if (description.className == "component") {
            description.library = extra;
            description.folder = extra;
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
                      description.id + "\" on panel " + command.arg(0));
            return host_answer::none();
        }
        auto* place = dynamic_cast<component_control*>(created.get());
        shown->add(std::move(created));
        if (place != nullptr) createComponent(serial, command.arg(0), *place);
        return host_answer::textAnswer(description.id);
    }
    control* item = shown == nullptr ? nullptr : shown->find(command.arg(1));
    if (item == nullptr) {
        debugLine("panel_host::perform " + verb + ": no control " + command.arg(1) + " on panel " +
                  command.arg(0));
        return host_answer::none();
    }
    if (verb == kVerbControlDisable || verb == kVerbControlEnable)
        item->setEnabled(verb == kVerbControlEnable);
    if (verb == kVerbControlHide || verb == kVerbControlShow)
        item->setShown(verb == kVerbControlShow);
    return host_answer::none();
}

host_answer panel_host::performDeviceCommand(uint64_t serial, const host_command& command) {
    facility_listener* listener = listenerOf(serial);
    const std::string& verb = command.verb;
    const int device = command.intArg(0);
    if (verb == kVerbResolveInstance) {
        const std::optional<instance_entry> entry = m_devices.instance(command.arg(0));
        if (!entry) return host_answer::none();
        return host_answer::textAnswer(std::to_string(entry->device) + " " +
                                       std::to_string(entry->offset));
    }
    if (verb == kVerbRouterName) {
        std::optional<std::string> name =
            m_devices.name(device, command.intArg(1), command.intArg(2));
        return name ? host_answer::textAnswer(std::move(*name)) : host_answer::none();
    }
    if (verb == kVerbRouterIndex) {
        return host_answer::integer(m_devices.indexOf(device, command.intArg(1), command.arg(2)));
    }
    // The trailing flags of RM, RC and IW and RC's extra text change nothing here.
    if (verb == kVerbRouterModify)
        m_devices.rename(device, command.intArg(1), command.intArg(2), command.arg(3));
    if (verb == kVerbRouterCrosspoint)
        m_devices.route(device, command.intArg(1), command.intArg(2));
    if (verb == kVerbInfoWrite) m_devices.writeSlot(device, command.intArg(2), command.arg(1));
    const bool add = command.arg(3) == kRegisterAdd;
    if (verb == kVerbRouterRegister)
        m_devices.registerRouter(listener, device, command.intArg(1), command.intArg(2), add);
    if (verb == kVerbInfoRegister) {
        m_devices.registerSlots(listener, listener, device, command.intArg(1), command.intArg(2),
                                add);
    }
    if (verb == kVerbRouterPoll)
        m_devices.pollRouter(listener, device, command.intArg(1), command.intArg(2));
    if (verb == kVerbInfoPoll)
        m_devices.pollInfo(listener, device, command.intArg(1), command.intArg(2));
    if (verb == kVerbRouterUnregister) m_devices.unregisterRouter(listener, device);
    if (verb == kVerbInfoUnregister) m_devices.unregisterSlots(listener, listener, device);
    return host_answer::none();
}
