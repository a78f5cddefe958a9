// orvo_script_helper.h: the base class of every component. It is what the panel host holds
// (dispatch turns each notification into one callback) and the only place that builds host
// commands: every command text and its answer handling is one operation here. A component derives
// from it, overrides the callbacks, and exports itself with ORVO_EXPORT_COMPONENT.
//
// Everything runs on the host's thread: inside the constructor, a callback or the destructor.
// Commands are complete when they return, so an answer can be used at once. With a null host no
// command is sent and every operation returns its default.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "framework/buttonNotify.h"
#include "framework/databaseNotify.h"
#include "framework/parentNotify.h"
#include "framework/revertiveNotify.h"
#include "orvo/orvo_host_abi.h"
#include "platform/strings/orvo_string.h"
#include "platform/strings/orvo_stringlist.h"

class orvo_script_helper : public orvo_client_callback {
public:
    // Keeps host (not owned, may be null) and a copy of data as the panel file folder.
    orvo_script_helper(orvo_host* host, const char* data);
    // Sends AS as its last command when there is a host.
    ~orvo_script_helper() override;
    orvo_script_helper(const orvo_script_helper&) = delete;
    orvo_script_helper& operator=(const orvo_script_helper&) = delete;

    // The host's one entry (codes in orvo_host_abi.h). Returns the parent answer for code 3, null
    // otherwise. Never throws: a failing callback is reported with one debug line.
    char* dispatch(void* data, int code) override;

    // Allocates Component(host, data) for load_orvo_client_script; null when that fails.
    template <class Component>
    static orvo_client_callback* create(orvo_host* host, const char* data) noexcept;

    // The debug line for a constructor that threw; used by create.
    static void reportCreateFailure();

protected:
    // Callbacks: called only from dispatch, one at a time; they may send commands; they must not
    // let the host's records outlive the call. Exceptions are caught by dispatch.

    // Code 2: a control of one of the component's panels, or a child component, sent an event.
    virtual void buttonCallback(buttonNotify* notify) = 0;
    // Code 1: a registered slot or router destination changed.
    virtual void revertiveCallback(revertiveNotify* notify) = 0;
    // Code 3: the parent sent a text. A non-empty answer goes back to the parent.
    virtual orvo_string parentCallback(parentNotify* notify) = 0;
    // Code 7: a raw value; word points at a copy of it.
    virtual void extraCallback(intptr_t* word);
    // Code 4: timer id fired (timerStart).
    virtual void timerCallback(int id) = 0;
    // Code 6: a database entry of a device changed.
    virtual void databaseCallback(databaseNotify* notify);

    // Panels and controls.
    // Loads panelPath/file (file alone when panelPath is empty) into panel; extra, when not empty,
    // is sent as a further argument. True on success, and when there is no host.
    bool panelShow(const orvo_string& panel, const orvo_string& file,
                   const orvo_string& extra = "");
    // ES: tells the host the panel shown with panelShow is complete.
    void panelShown(const orvo_string& panel);
    // Shows file as a popup panel at x, y; an empty file sends no path. True without a host.
    bool panelPopup(const orvo_string& panel, const orvo_string& file, int x, int y,
                    const orvo_string& extra);
    bool panelRemove(const orvo_string& panel);   // true without a host
    bool panelDestroy(const orvo_string& panel);  // true without a host
    void controlDisable(const orvo_string& panel, const orvo_string& control);
    void controlEnable(const orvo_string& panel, const orvo_string& control);
    void controlHide(const orvo_string& panel, const orvo_string& control);
    void controlShow(const orvo_string& panel, const orvo_string& control);
    // Creates a control and returns the host's answer; empty without a host or answer.
    orvo_string controlCreate(const orvo_string& panel, const orvo_string& name,
                              const orvo_string& className, int x, int y, int width, int height,
                              const orvo_string& extra);
    // Sets property=value of a control.
    void textPut(const orvo_string& property, const orvo_string& value, const orvo_string& panel,
                 const orvo_string& control);
    // Sends text alone: the control's text, or a command without a value ("clear"). A property is
    // set with the overload above, never with a text that already holds "property=".
    void textPut(const orvo_string& text, const orvo_string& panel, const orvo_string& control);
    // Reads a property of a control into value ("all" gives the host's whole answer). An answer
    // for another property gives empty and one debug line; no host or answer gives empty.
    void textGet(const orvo_string& property, const orvo_string& panel, const orvo_string& control,
                 orvo_string& value);
    // The ids of the controls of panel that match pattern; empty without a host or answer.
    orvo_stringlist matchControlIds(const orvo_string& panel, const orvo_string& pattern);

    // Timers: timerCallback(id) every interval ms until timerStop; interval 0 stops.
    void timerStart(int id, int interval);
    void timerStop(int id);

    // Parent and navigation.
    // Sends message to the parent component; build it with event_text (command.sub=value).
    void hostNotify(const orvo_string& message);
    // True when the host can navigate to target; false without a host.
    bool navigateAvailable(const orvo_string& target);
    void navigate(const orvo_string& target);

    // Information devices (text slots).
    void infoPoll(int device, int first, int last);
    void infoRegister(int device, int first, int last, bool add);
    void infoUnregister(int device);
    void infoWrite(int device, const orvo_string& value, int index, bool flag);

    // Routers.
    void routerPoll(int device, int first, int last);
    void routerRegister(int device, int first, int last, bool add);
    void routerUnregister(int device);
    void routerCrosspoint(int device, int source, int destination, const orvo_string& extra,
                          bool flag);
    // Reads entry index of database into name; name is left as it was without a host or answer.
    void routerName(int device, int database, int index, orvo_string& name);
    // The index of the entry whose text is name; 0 without a host.
    int routerIndex(int device, int database, const orvo_string& name);
    // Writes name into entry index of database, and writes the command to the debug output.
    void routerModify(int device, int database, int index, const orvo_string& name, bool flag);
    // Resolves an instance name into its device number and index offset (either pointer may be
    // null). False, with both 0, without a host or answer.
    bool resolveInstance(const orvo_string& instance, int* device, int* offset);

    // Configuration; nothing is sent.
    // The value of setting id of object in the object settings; empty when missing.
    orvo_string getObjectSetting(const orvo_string& object, const orvo_string& id);
    // The value of setting id of this workstation; empty when missing.
    orvo_string getWorkstationSetting(const orvo_string& id);
    // QD_WORKSTATION as a number; 0 when unset.
    int getWorkstation();
    // The largest name database of the system; getDatabaseSize never answers more.
    static constexpr int kMaxDatabaseSize = 65536;
    // DatabaseSize_<database> of the device's ini file, from 0 to kMaxDatabaseSize: 0 when
    // anything is missing or the size is negative or not a number; kMaxDatabaseSize, with one
    // debug line, when the file asks for more (however many digits it has).
    int getDatabaseSize(int device, int database);

    // Debug output: format with %1 to %9 filled by a1 to a9 in order; no line end is added.
    void debug(const orvo_string& format, const orvo_string& a1, const orvo_string& a2 = "",
               const orvo_string& a3 = "", const orvo_string& a4 = "", const orvo_string& a5 = "",
               const orvo_string& a6 = "", const orvo_string& a7 = "", const orvo_string& a8 = "",
               const orvo_string& a9 = "");
    // Writes text as it is.
    void debug(const orvo_string& text);

    // Passes an alarm action to every "alm_" control of panel 1: "ack" acknowledges (raised or
    // out-of-range values become 4), a single digit sets that value, anything else only passes
    // the alarm text. Called by dispatch while alarmHandling is set.
    void alarmAction(const orvo_string& action);

    orvo_host* host;
    orvo_string panelPath;
    bool alarmHandling;

private:
    void buttonEvent(const orvo_button_record* record);
    char* parentText(const char* text);
    // Performs text with code 0; 0 without a host.
    intptr_t send(const std::string& text);
    // Copies a text answer into text and releases it; false (text untouched) for a null answer.
    bool takeText(intptr_t answer, orvo_string& text);
};

template <class Component>
orvo_client_callback* orvo_script_helper::create(orvo_host* host, const char* data) noexcept {
    try {
        return new (std::nothrow) Component(host, data);
    } catch (...) {
        reportCreateFailure();
        return nullptr;
    }
}

// Defines the library's one export for its component class.
#define ORVO_EXPORT_COMPONENT(ComponentClass)                                                     \
    extern "C" orvo_client_callback* load_orvo_client_script(orvo_host* host, const char* data) { \
        return orvo_script_helper::create<ComponentClass>(host, data);                            \
    }
