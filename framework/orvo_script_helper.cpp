#include "framework/orvo_script_helper.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include "framework/decodeORVOString.h"
#include "platform/strings/device_ini.h"
#include "platform/strings/orvo_config.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/private_profile.h"
#include "protocol/command_text.h"
#include "protocol/orvo_keywords.h"

namespace {

// Kept in every component library that links the framework, so `strings` identifies it.
[[gnu::used]] const char kSignature[] =
    "ORVO_SIG,name=orvo_script_helper,type=LIB,version=4.8.8.0,date=27/10/2020";

std::string_view view(const orvo_string& text) { return text.str(); }

// "TP" and three quoted values around the values themselves.
constexpr std::size_t kTextPutLength = 2 + 3 * 3;

// Two-word controls take panel and control quoted, in that order.
std::string controlCommand(const char* verb, const orvo_string& panel, const orvo_string& control) {
    return command_text(verb).addQuoted(view(panel)).addQuoted(view(control)).text();
}

std::string rangeCommand(const char* verb, int device, int first, int last, bool add) {
    command_text command(verb);
    command.addNumber(device).addNumber(first).addNumber(last);
    if (add) command.addQuoted(kRegisterAdd);
    return command.text();
}

// The value of the first child of the configuration entry at address whose id is id.
orvo_string settingValue(const orvo_string& address, const orvo_string& id) {
    for (orvo_config settings(address); settings.isChildValid(); settings.nextChild()) {
        if (settings.childAttr("id") == id) return settings.childAttr("value");
    }
    return orvo_string();
}

// The k-th argument fills every %d of the k-th lowest marker digit in format, which is what
// filling the lowest remaining marker once per argument gives for ordinary arguments. One pass
// over format's own markers: a marker that an argument brings in is never filled again, so a
// text full of markers cannot make the line grow without bound.
std::string fillMarkers(std::string_view format, const orvo_string* const (&arguments)[9]) {
    bool present[10] = {};
    for (std::size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] == '%' && format[i + 1] >= '1' && format[i + 1] <= '9') {
            present[format[i + 1] - '0'] = true;
        }
    }
    const orvo_string* byDigit[10] = {};
    std::size_t next = 0;
    std::size_t length = format.size();
    for (int digit = 1; digit <= 9 && next < std::size(arguments); ++digit) {
        if (!present[digit]) continue;
        byDigit[digit] = arguments[next++];
        length += byDigit[digit]->str().size();
    }
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char digit = i + 1 < format.size() ? format[i + 1] : '\0';
        if (format[i] == '%' && digit >= '1' && digit <= '9' && byDigit[digit - '0'] != nullptr) {
            text += byDigit[digit - '0']->str();
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

// The size a DatabaseSize text asks for, read as atoi reads it (white space, a sign, then digits)
// except that it never wraps: nothing when the number is above largest, however long its digits;
// 0 when it is negative or has no digits.
std::optional<int> askedSize(std::string_view text, int largest) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    const bool isNegative = text.starts_with('-');
    if (isNegative || text.starts_with('+')) text.remove_prefix(1);
    int size = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        size = size * 10 + (c - '0');
        if (size > largest) return isNegative ? std::optional<int>(0) : std::nullopt;
    }
    return isNegative ? 0 : size;
}

orvo_string panelFile(const orvo_string& panelPath, const orvo_string& file) {
    return panelPath.isEmpty() ? file : panelPath + "/" + file;
}

}  // namespace

orvo_script_helper::orvo_script_helper(orvo_host* hostObject, const char* data)
    : host(hostObject), panelPath(data), alarmHandling(false) {}

orvo_script_helper::~orvo_script_helper() {
    if (host == nullptr) return;
    try {
        send(kVerbComponentEnd);
    } catch (...) {
        OutputDebugStringA("orvo_script_helper::~orvo_script_helper AS failed\n");
    }
}

void orvo_script_helper::reportCreateFailure() {
    OutputDebugStringA("load_orvo_client_script: the component could not be created\n");
}

char* orvo_script_helper::dispatch(void* data, int code) {
    try {
        switch (code) {
            case kDispatchRevertive:
            case kDispatchButton:
            case kDispatchDatabase:
                if (data == nullptr) {
                    debug("orvo_script_helper::dispatch code %1 without a record\n",
                          orvo_string(code));
                    return nullptr;
                }
                if (code == kDispatchRevertive) {
                    revertiveNotify notify(static_cast<const orvo_revertive_record*>(data));
                    revertiveCallback(&notify);
                } else if (code == kDispatchButton) {
                    buttonEvent(static_cast<const orvo_button_record*>(data));
                } else {
                    databaseNotify notify(static_cast<const orvo_database_record*>(data));
                    databaseCallback(&notify);
                }
                return nullptr;
            case kDispatchParentText:
                return parentText(static_cast<const char*>(data));
            case kDispatchTimer:
                timerCallback(static_cast<int>(reinterpret_cast<intptr_t>(data)));
                return nullptr;
            case kDispatchRelease:
                delete[] static_cast<char*>(data);
                return nullptr;
            case kDispatchExtra: {
                intptr_t word = reinterpret_cast<intptr_t>(data);
                extraCallback(&word);
                return nullptr;
            }
            default:
                return nullptr;
        }
    } catch (const std::exception& error) {
        debug("orvo_script_helper::dispatch code %1 failed: %2\n", orvo_string(code), error.what());
    } catch (...) {
        debug("orvo_script_helper::dispatch code %1 failed\n", orvo_string(code));
    }
    return nullptr;
}

void orvo_script_helper::buttonEvent(const orvo_button_record* record) {
    buttonNotify notify(record);
    if (alarmHandling) {
        const orvo_string id = notify.id();
        if (id == "ActionAll" && notify.command() == "alarm") {
            alarmAction(notify.value());
            return;
        }
        if (id == "AckAll") {
            alarmAction("4");
            return;
        }
    }
    buttonCallback(&notify);
}

char* orvo_script_helper::parentText(const char* text) {
    const parsedMessage message(text);
    parentNotify notify(&message);
    const orvo_string answer = parentCallback(&notify);
    if (answer.isEmpty()) return nullptr;
    char* copy = new char[answer.length() + 1];
    std::memcpy(copy, answer.c_str(), answer.length() + 1);
    return copy;
}

void orvo_script_helper::extraCallback(intptr_t*) {}

void orvo_script_helper::databaseCallback(databaseNotify*) {}

intptr_t orvo_script_helper::send(const std::string& text) {
    return host == nullptr ? 0 : host->execute(text.c_str(), kExecutePerform);
}

bool orvo_script_helper::takeText(intptr_t answer, orvo_string& text) {
    if (answer == 0) return false;
    text = reinterpret_cast<const char*>(answer);
    host->execute(reinterpret_cast<const char*>(answer), kExecuteRelease);
    return true;
}

bool orvo_script_helper::panelShow(const orvo_string& panel, const orvo_string& file,
                                   const orvo_string& extra) {
    if (host == nullptr) return true;
    command_text command(kVerbPanelShow);
    command.addQuoted(view(panel)).addQuoted(view(panelFile(panelPath, file)));
    if (!extra.isEmpty()) command.addQuoted(view(extra));
    return send(command.text()) != 0;
}

void orvo_script_helper::panelShown(const orvo_string& panel) {
    send(command_text(kVerbPanelShown).addWord(view(panel)).text());
}

bool orvo_script_helper::panelPopup(const orvo_string& panel, const orvo_string& file, int x, int y,
                                    const orvo_string& extra) {
    if (host == nullptr) return true;
    const orvo_string path = file.isEmpty() ? orvo_string() : panelFile(panelPath, file);
    command_text command(kVerbPanelPopup);
    command.addQuoted(view(panel)).addQuoted(view(path)).addNumber(x).addNumber(y);
    return send(command.addQuoted(view(extra)).text()) != 0;
}

bool orvo_script_helper::panelRemove(const orvo_string& panel) {
    if (host == nullptr) return true;
    return send(command_text(kVerbPanelRemove).addQuoted(view(panel)).text()) != 0;
}

bool orvo_script_helper::panelDestroy(const orvo_string& panel) {
    if (host == nullptr) return true;
    return send(command_text(kVerbPanelDestroy).addQuoted(view(panel)).text()) != 0;
}

void orvo_script_helper::controlDisable(const orvo_string& panel, const orvo_string& control) {
    send(controlCommand(kVerbControlDisable, panel, control));
}

void orvo_script_helper::controlEnable(const orvo_string& panel, const orvo_string& control) {
    send(controlCommand(kVerbControlEnable, panel, control));
}

void orvo_script_helper::controlHide(const orvo_string& panel, const orvo_string& control) {
    send(controlCommand(kVerbControlHide, panel, control));
}

void orvo_script_helper::controlShow(const orvo_string& panel, const orvo_string& control) {
    send(controlCommand(kVerbControlShow, panel, control));
}

orvo_string orvo_script_helper::controlCreate(const orvo_string& panel, const orvo_string& name,
                                              const orvo_string& className, int x, int y, int width,
                                              int height, const orvo_string& extra) {
    command_text command(kVerbControlCreate);
    command.addQuoted(view(panel)).addQuoted(view(name)).addQuoted(view(className));
    command.addNumber(x).addNumber(y).addNumber(width).addNumber(height).addQuoted(view(extra));
    orvo_string answer;
    takeText(send(command.text()), answer);
    return answer;
}

// TP is sent once for every row of a list, so its text is built with room for all of it
// (unless quotes are doubled): one allocation for each command.
void orvo_script_helper::textPut(const orvo_string& property, const orvo_string& value,
                                 const orvo_string& panel, const orvo_string& control) {
    const std::string_view name = view(property), text = view(value), panelId = view(panel),
                           controlId = view(control);
    command_text command(kVerbTextPut);
    command.reserve(kTextPutLength + name.size() + 1 + text.size() + panelId.size() +
                    controlId.size());
    send(command.addQuotedAssignment(name, text).addQuoted(panelId).addQuoted(controlId).text());
}

void orvo_script_helper::textPut(const orvo_string& text, const orvo_string& panel,
                                 const orvo_string& control) {
    const std::string_view value = view(text), panelId = view(panel), controlId = view(control);
    command_text command(kVerbTextPut);
    command.reserve(kTextPutLength + value.size() + panelId.size() + controlId.size());
    send(command.addQuoted(value).addQuoted(panelId).addQuoted(controlId).text());
}

void orvo_script_helper::textGet(const orvo_string& property, const orvo_string& panel,
                                 const orvo_string& control, orvo_string& value) {
    command_text command(kVerbTextGet);
    command.addQuoted(view(panel)).addQuoted(view(control)).addQuoted(view(property));
    orvo_string answer;
    if (!takeText(send(command.text()), answer)) {
        value = "";
        return;
    }
    if (property == "all") {
        value = answer;
        return;
    }
    orvo_string name, rest;
    answer.split('=', name, rest);
    if (name == property) {
        value = rest;
        return;
    }
    value = "";
    debug(
        "textGet: value returned \"%1\" was not the value requested \"%2\" (value returned was "
        "\"%3\" from control \"%4\", on panel \"%5\")",
        name, property, answer, control, panel);
}

orvo_stringlist orvo_script_helper::matchControlIds(const orvo_string& panel,
                                                    const orvo_string& pattern) {
    orvo_string answer;
    takeText(send(command_text(kVerbMatchControlIds)
                      .addQuoted(view(panel))
                      .addQuoted(view(pattern))
                      .text()),
             answer);
    return orvo_stringlist(answer, ',');
}

void orvo_script_helper::timerStart(int id, int interval) {
    if (interval == 0) {
        timerStop(id);
        return;
    }
    send(command_text(kVerbTimer).addNumber(id).addNumber(interval).text());
}

void orvo_script_helper::timerStop(int id) { send(command_text(kVerbTimer).addNumber(id).text()); }

void orvo_script_helper::hostNotify(const orvo_string& message) {
    send(command_text(kVerbHostNotify).addQuoted(view(message)).text());
}

bool orvo_script_helper::navigateAvailable(const orvo_string& target) {
    if (host == nullptr) return false;
    return send(command_text(kVerbNavigateAvailable).addQuoted(view(target)).text()) != 0;
}

void orvo_script_helper::navigate(const orvo_string& target) {
    send(command_text(kVerbNavigate).addQuoted(view(target)).text());
}

void orvo_script_helper::infoPoll(int device, int first, int last) {
    send(rangeCommand(kVerbInfoPoll, device, first, last, false));
}

void orvo_script_helper::infoRegister(int device, int first, int last, bool add) {
    send(rangeCommand(kVerbInfoRegister, device, first, last, add));
}

void orvo_script_helper::infoUnregister(int device) {
    send(command_text(kVerbInfoUnregister).addNumber(device).text());
}

void orvo_script_helper::infoWrite(int device, const orvo_string& value, int index, bool flag) {
    command_text command(kVerbInfoWrite);
    command.addNumber(device).addQuoted(view(value)).addNumber(index).addNumber(flag ? 1 : 0);
    send(command.text());
}

void orvo_script_helper::routerPoll(int device, int first, int last) {
    send(rangeCommand(kVerbRouterPoll, device, first, last, false));
}

void orvo_script_helper::routerRegister(int device, int first, int last, bool add) {
    send(rangeCommand(kVerbRouterRegister, device, first, last, add));
}

void orvo_script_helper::routerUnregister(int device) {
    send(command_text(kVerbRouterUnregister).addNumber(device).text());
}

void orvo_script_helper::routerCrosspoint(int device, int source, int destination,
                                          const orvo_string& extra, bool flag) {
    command_text command(kVerbRouterCrosspoint);
    command.addNumber(device).addNumber(source).addNumber(destination);
    command.addQuoted(view("," + extra)).addNumber(flag ? 1 : 0);
    send(command.text());
}

void orvo_script_helper::routerName(int device, int database, int index, orvo_string& name) {
    if (host == nullptr) return;
    command_text command(kVerbRouterName);
    const intptr_t answer =
        send(command.addNumber(device).addNumber(database).addNumber(index).text());
    if (answer != 0) name = reinterpret_cast<const char*>(answer);
    // Released in every case once sent, a null answer included.
    host->execute(reinterpret_cast<const char*>(answer), kExecuteRelease);
}

int orvo_script_helper::routerIndex(int device, int database, const orvo_string& name) {
    command_text command(kVerbRouterIndex);
    command.addNumber(device).addNumber(database).addQuoted(view(name));
    return static_cast<int>(send(command.text()));
}

void orvo_script_helper::routerModify(int device, int database, int index, const orvo_string& name,
                                      bool flag) {
    command_text command(kVerbRouterModify);
    command.addNumber(device).addNumber(database).addNumber(index).addQuoted(view(name));
    command.addNumber(flag ? 1 : 0);
    send(command.text());
    if (isDebugOutputOn()) debug(orvo_string(command.text()) + "\n");
}

bool orvo_script_helper::resolveInstance(const orvo_string& instance, int* device, int* offset) {
    if (device != nullptr) *device = 0;
    if (offset != nullptr) *offset = 0;
    orvo_string answer;
    if (!takeText(send(command_text(kVerbResolveInstance).addQuoted(view(instance)).text()),
                  answer))
        return false;
    const decodeORVOString tokens(answer.c_str(), '\'');
    if (device != nullptr) *device = std::atoi(tokens.tokens[0]);
    if (offset != nullptr) *offset = std::atoi(tokens.tokens[1]);
    return true;
}

orvo_string orvo_script_helper::getObjectSetting(const orvo_string& object, const orvo_string& id) {
    return settingValue(orvo_string("object_settings.%1").arg(object), id);
}

orvo_string orvo_script_helper::getWorkstationSetting(const orvo_string& id) {
    return settingValue(orvo_string("workstation_settings.%1").arg(getWorkstation()), id);
}

int orvo_script_helper::getWorkstation() {
    const char* workstation = std::getenv("QD_WORKSTATION");
    return workstation == nullptr ? 0 : std::atoi(workstation);
}

int orvo_script_helper::getDatabaseSize(int device, int database) {
    const orvo_string folder = orvo_config::systemFolder();
    if (folder.isEmpty()) return 0;
    const orvo_string file = deviceIniPath(folder, device);
    const orvo_string key = orvo_string("DatabaseSize_%1").arg(database);
    char size[256];
    GetPrivateProfileString("Database", key.c_str(), "0", size, sizeof size, file.c_str());
    if (const std::optional<int> asked = askedSize(size, kMaxDatabaseSize)) return *asked;
    // Every loop over a size stays bounded, whatever the file says.
    debug("getDatabaseSize - %1 of %2 is %3, more than the largest database; using %4\n", key, file,
          size, orvo_string(kMaxDatabaseSize));
    return kMaxDatabaseSize;
}

void orvo_script_helper::debug(const orvo_string& format, const orvo_string& a1,
                               const orvo_string& a2, const orvo_string& a3, const orvo_string& a4,
                               const orvo_string& a5, const orvo_string& a6, const orvo_string& a7,
                               const orvo_string& a8, const orvo_string& a9) {
    if (!isDebugOutputOn()) return;
    const orvo_string* arguments[] = {&a1, &a2, &a3, &a4, &a5, &a6, &a7, &a8, &a9};
    OutputDebugStringA(fillMarkers(format.str(), arguments).c_str());
}

void orvo_script_helper::debug(const orvo_string& text) { OutputDebugStringA(text.c_str()); }

void orvo_script_helper::alarmAction(const orvo_string& action) {
    int level = -1;
    if (action == "ack") {
        level = 4;
    } else if (action.length() == 1) {
        level = std::atoi(action.c_str());
    }
    const orvo_stringlist alarms = matchControlIds("1", "alm_");
    for (const orvo_string& id : alarms) {
        textPut("alarm", action, "1", id);
        if (level == 4) {
            orvo_string value;
            textGet("value", "1", id, value);
            const int shown = std::atoi(value.c_str());
            if (shown != 0 && (shown < 2 || shown > 5)) textPut("value", "4", "1", id);
        } else if (level != -1) {
            textPut("value", orvo_string(level), "1", id);
        }
    }
}
