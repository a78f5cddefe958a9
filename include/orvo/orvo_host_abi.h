// orvo_host_abi.h: everything a panel host needs to load and drive a component library, and the
// only C-linkage boundary of the project. The panel host, the test host and any outside host
// compile against this header; component libraries implement it through orvo_script_helper.
//
// Ownership: a text that execute returns belongs to the host and is released with execute(text, 5);
// a text that dispatch(data, 3) returns belongs to the component and is released with
// dispatch(text, 5). Records passed to dispatch belong to the host and live only for the call.
// Everything runs on the host's one thread; neither side throws across this boundary.
#pragma once

#include <cstdint>

// A message of the form command.sub.sub=value, cut in place. Also the layout of the decoded event
// a host hands over inside an orvo_button_record. Every field points into buffer or at one shared
// empty text, so no field is ever null.
struct parsedMessage {
    char* command;
    char* subs[32];
    char* value;
    int subCount;
    bool hasValue;
    char* buffer;

    parsedMessage();
    explicit parsedMessage(const char* text);
    ~parsedMessage();
    parsedMessage(const parsedMessage&) = delete;
    parsedMessage& operator=(const parsedMessage&) = delete;

    // Resets every field, then decodes text (null or empty gives an empty command). One allocation.
    void decode(const char* text);
};

// dispatch code 2. The first two words are the host's own; the component never reads them.
struct orvo_button_record {
    void* reserved[2];
    const char* panel;
    const char* id;
    parsedMessage* message;
};

// dispatch code 1: a slot or crosspoint change.
struct orvo_revertive_record {
    int device;
    int reserved;
    int index;
    int info;
    const char* sInfo;
};

// dispatch code 6: a database entry changed; sInfo is the new text.
struct orvo_database_record {
    int device;
    int database;
    int index;
    int reserved;
    const char* sInfo;
};

// The codes of dispatch and execute; their numbers are part of the boundary.
enum orvo_dispatch_code : int {
    kDispatchRevertive = 1,   // data: orvo_revertive_record*
    kDispatchButton = 2,      // data: orvo_button_record*
    kDispatchParentText = 3,  // data: char*, the parent's text; answered with a text or null
    kDispatchTimer = 4,       // data: the timer id itself
    kDispatchRelease = 5,     // data: a text returned for kDispatchParentText
    kDispatchDatabase = 6,    // data: orvo_database_record*
    kDispatchExtra = 7,       // data: a raw value
};
enum orvo_execute_code : int {
    kExecutePerform = 0,  // text: a command text
    kExecuteRelease = 5,  // text: an answer text returned by kExecutePerform
};

// What the host holds of a component: one entry for every notification (orvo_dispatch_code).
// Answers a parent text with a text or null; every other code with null; unknown codes do nothing.
class orvo_client_callback {
public:
    virtual ~orvo_client_callback() = default;
    virtual char* dispatch(void* data, int code) = 0;
};

// What a component holds of its host. execute(text, kExecutePerform) performs one command text and
// returns null, a non-zero success value, an integer, or a host-owned text, depending on the
// command; execute(text, kExecuteRelease) releases such a text (null is allowed). The command is
// complete on return.
class orvo_host {
public:
    virtual ~orvo_host() = default;
    virtual intptr_t execute(const char* text, int code) = 0;
};

// The one export of every component library. data is the folder prefix of the component's panel
// files. Returns null when the component could not be created; the host deletes what it gets.
extern "C" __attribute__((visibility("default"))) orvo_client_callback* load_orvo_client_script(
    orvo_host* host, const char* data);
using load_orvo_client_script_fn = orvo_client_callback* (*)(orvo_host* host, const char* data);
