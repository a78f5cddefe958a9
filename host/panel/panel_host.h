// panel_host.h: the panel host. It shows the main view's panel file, loads the component
// libraries its panels name (from the component path), creates each component with a host object
// of its own and its panel folder, performs every command text the components send against their
// panels, timers and the facility, and delivers button events, child events, parent texts,
// revertives, database changes and timer ticks through dispatch. At the end it deletes every
// component, children before parents.
//
// Threads: everything here runs on the host thread, except work_queue::post, which any thread
// may call to hand work to it. Events, revertives and navigation are queued and delivered after
// the call that caused them, never inside a component's own execute.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "facility/devices/facility.h"
#include "facility/simulation/facility_simulation.h"
#include "facility/simulation/facility_simulator.h"
#include "host/core/command_interpreter.h"
#include "host/panel/component_path.h"
#include "host/panel/panel_root.h"
#include "platform/win32/host_clock.h"
#include "platform/win32/result.h"
#include "platform/win32/timer_table.h"
#include "platform/win32/work_queue.h"
#include "protocol/host_command.h"

class component_control;
class component_library;
class control;
class panel;

class panel_host final {
public:
    // devices and clock must outlive the host.
    panel_host(facility& devices, host_clock& clock, panel_root panels, component_path components);
    // Deletes every component, children first.
    ~panel_host();
    panel_host(const panel_host&) = delete;
    panel_host& operator=(const panel_host&) = delete;

    // Shows panel file name (below the panel root; ".orvo_ui" may be left off) as the main view,
    // deleting what it showed before. False, with one debug line, when the file is refused,
    // missing or bad.
    bool showMainPanel(std::string_view name);
    // Shows target as the main view once the current work is done, as NA does: target below the
    // panel root, ".orvo_ui" added when it has none; one debug line, and the view stays, when no
    // such file is there.
    void navigate(std::string target) { postNavigate(std::move(target)); }
    // Deletes every component (children first) and empties the main view. Queued work is dropped.
    void close();
    // Writes each simulated slot its values in turn on host time, the first at once, until the
    // host goes (facility_simulation.h).
    void simulate(std::vector<simulated_slot> slots);

    // The queue other threads hand work to; the host runs it in settle.
    work_queue& queue() { return m_queue; }
    // Runs queued work, and the work it queues, until none is left (or a bound is reached, with
    // one debug line, so that two components answering each other forever cannot hang the host).
    void settle();
    // Lets ms of host time pass, running every timer that falls due in time order and settling
    // after each. A virtual clock is moved on at once; on a real clock the host thread waits for
    // the time to pass (queued work still runs meanwhile).
    void advance(int64_t ms);
    // Real clocks: runs the timers that are due now.
    void runDueTimers();
    // When the next timer is due (a component's or the simulation's), in host time; nullopt
    // without timers.
    std::optional<int64_t> nextTimerDue() const;

    // The workstation the host is, named in the takes its components make (facility::take); 0
    // until set.
    void setWorkstation(int workstation) { m_workstation = workstation; }

    using command_observer = std::function<void(const std::string&)>;
    // observer is called with every command text any component sends, before it is performed
    // (the headless log, a page's command log), observers in the order they were added. Returns
    // the number that removes it again.
    uint64_t addCommandObserver(command_observer observer);
    void removeCommandObserver(uint64_t id);

    // The panel tree by control path: ids from the main view's panel down through child
    // component controls joined by '/', a panel other than "1" written "N:id" ("dest2/btnDest",
    // "xy/2:list_dump"). The operator's actions on it are operator_actions.h.
    struct located {
        // The owner of the panel that holds the control (0: the main view).
        uint64_t owner;
        std::string panelId;
        control* item;
    };
    // The control at path; fails with the reason when the path names none.
    result<located> locate(std::string_view path) const;
    // The control is enabled and shown, and so is every component control it sits in.
    bool isLive(const located& where) const;
    // The event of a control, given to its panel's wires and owner once the current work is done.
    void postEvent(uint64_t owner, const std::string& panelId, const std::string& controlId,
                   std::string event);
    // TG of a control: "property=value", or a child component's own answer to
    // "return=<property>"; nothing when there is no such control.
    std::optional<std::string> getText(uint64_t owner, std::string_view panelId,
                                       std::string_view controlId, std::string_view property);
    // A parent text to component serial, and its answer; nothing when the component answered
    // null or is not there.
    std::optional<std::string> parentText(uint64_t serial, const std::string& text);
    // Buttons gone down and not yet let go: path went down on a button of owner.
    void holdDown(std::string_view path, uint64_t owner);
    // Forgets the button held down at path; true when it went down on a button of owner (after a
    // press that replaced the panel, the path may name a button of another component now).
    bool letGo(std::string_view path, uint64_t owner);

    // The number of components alive (for tests and the end of a run).
    size_t componentCount() const;

    // One panel as a front end draws it: where it sits and the prefix of its controls' paths.
    struct view_panel {
        const panel& shown;
        // The serial of the panel that holds the owning component's control, and that control's
        // id; 0 and empty for the main view's panel.
        uint64_t parentPanel;
        std::string parentControl;
        // What goes before a control id to make its path: "" on the main view's panel,
        // "dest2/" on a child's first panel, "xy/2:" on its panel 2.
        std::string pathPrefix;
    };
    // Every panel shown, hidden controls included, a panel before the panels of the children
    // on it, each component's panels in panel order. visit must not change the host.
    void visitView(const std::function<void(const view_panel&)>& visit) const;

private:
    // component_host hands on what its component sends and what the facility tells it.
    friend class component_host;

    // Performs one command of component serial.
    host_answer perform(uint64_t serial, const host_command& command);
    void commandReceived(uint64_t serial, std::string_view text);
    void postRevertive(uint64_t serial, int device, int index, int info, const std::string& text);
    void postDatabaseChange(uint64_t serial, int device, int database, int index,
                            const std::string& text);

    struct component_record;
    class operation;

    // Panels.
    bool loadPanel(uint64_t owner, const std::string& panelId, std::string_view name, bool popup,
                   int x, int y);
    // PD: the panel goes, shown or hidden, with the components on it; true when it was shown.
    bool removePanel(uint64_t owner, const std::string& panelId);
    // PR: the panel leaves the view but keeps its controls and components, until PS of the same
    // file shows it again; false when it was not shown.
    bool hidePanel(uint64_t owner, const std::string& panelId);
    // Deletes the components on gone and keeps it until the current operation ends.
    void retirePanel(std::unique_ptr<panel> gone);
    panel* findPanel(uint64_t owner, std::string_view panelId) const;
    void createChildren(uint64_t owner, const std::string& panelId);

    // Components.
    void createComponent(uint64_t owner, const std::string& panelId, component_control& place);
    void destroyComponent(uint64_t serial);
    component_record* findComponent(uint64_t serial) const;
    const component_library* library(const std::string& deliverable, std::string& reason);
    void finishCall(uint64_t serial);

    // Controls and events.
    void putText(uint64_t owner, std::string_view panelId, std::string_view controlId,
                 std::string_view text);
    void deliverEvent(uint64_t owner, const std::string& panelId, const std::string& controlId,
                      const std::string& event);
    void applyWires(uint64_t owner, const std::string& panelId, const std::string& sender,
                    const std::string& event);
    // HN: message becomes an event of the control serial sits in, for the panel that holds it.
    void notifyParent(uint64_t serial, std::string message);
    facility_listener* listenerOf(uint64_t serial) const;
    // Who a take of component serial comes from: this workstation and the file (without its
    // extension) of the panel that holds the component's control.
    route_origin originOf(uint64_t serial) const;
    void postNavigate(std::string target);
    std::optional<std::string> navigationFile(std::string_view target) const;
    void fireTimer(uint64_t owner, int id);
    // Fires the earliest timer due at or before upTo, a component's or the simulation's (the
    // component's first when both are due at once), as timer_table::takeDue takes it; false when
    // none is due.
    bool fireNextDue(int64_t upTo, bool catchUp);

    // Paths.
    void visitOwner(uint64_t owner, uint64_t parentPanel, const std::string& parentControl,
                    const std::string& prefix,
                    const std::function<void(const view_panel&)>& visit) const;

    // What each verb a component sends does, one handler a verb (panel_host_commands.cpp);
    // null for a verb the host does not know.
    using command_handler = host_answer (*)(panel_host& host, uint64_t serial,
                                            const host_command& command);
    static command_handler handlerOf(std::string_view verb);
    // CC: the control the command describes, added to the sender's panel.
    host_answer createControl(uint64_t serial, const host_command& command);
    // CD, CE, CH and CS: the control they name on the sender's panel; null, with one debug line,
    // when there is no such control.
    control* namedControl(uint64_t serial, const host_command& command);

    facility& m_devices;
    host_clock& m_clock;
    panel_root m_panels;
    component_path m_componentPath;
    work_queue m_queue;
    timer_table m_timers;
    // The slots simulate() keeps writing, on timers of its own.
    facility_simulator m_simulation;
    std::vector<std::pair<uint64_t, command_observer>> m_observers;
    uint64_t m_nextObserver = 1;
    int m_workstation = 0;
    // Buttons gone down and not yet let go: path to the owner of the button.
    std::map<std::string, uint64_t, std::less<>> m_held;

    std::map<std::string, std::unique_ptr<component_library>> m_libraries;
    // Serial 0 is the main view: it owns panels but is no component.
    std::map<uint64_t, std::unique_ptr<component_record>> m_components;
    uint64_t m_nextSerial = 1;
    // Panels removed while an operation may still use them; freed when it ends.
    std::vector<std::unique_ptr<panel>> m_retired;
    int m_depth = 0;
};
