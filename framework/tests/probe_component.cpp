// probe_component.cpp: a component that exists only for the framework's tests. It reports every
// callback to its parent with HN, answers parent texts with what it decoded, and runs any base
// operation named in a parent text "call=<operation>|<arg>|<arg>...", answering its result.
#include <stdexcept>

#include "framework/orvo_script_helper.h"

namespace {

orvo_string yesNo(bool value) { return value ? "true" : "false"; }

class probe_component final : public orvo_script_helper {
public:
    probe_component(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
        if (panelPath == "throw") throw std::runtime_error("declined");
    }

protected:
    void buttonCallback(buttonNotify* notify) override {
        hostNotify("button=" + notify->panel() + "|" + notify->id() + "|" + notify->command() +
                   "|" + notify->sub(0) + "|" + notify->value());
    }

    void revertiveCallback(revertiveNotify* notify) override {
        hostNotify(orvo_string("revertive=%1|%2|%3|%4")
                       .arg(notify->device())
                       .arg(notify->index())
                       .arg(notify->info())
                       .arg(notify->sInfo()));
    }

    void databaseCallback(databaseNotify* notify) override {
        hostNotify(orvo_string("database=%1|%2|%3|%4")
                       .arg(notify->device())
                       .arg(notify->database())
                       .arg(notify->index())
                       .arg(notify->sInfo()));
    }

    void timerCallback(int id) override { hostNotify(orvo_string("timer=%1").arg(id)); }

    void extraCallback(intptr_t* word) override {
        hostNotify(orvo_string("extra=%1").arg(static_cast<int>(*word)));
    }

    orvo_string parentCallback(parentNotify* notify) override {
        const orvo_string command = notify->command();
        if (command == "echo") return notify->value();
        if (command == "alarmHandling") {
            alarmHandling = notify->value() == "1";
            return "";
        }
        if (command == "throw") throw std::runtime_error(notify->value().str());
        if (command == "call") return call(orvo_stringlist(notify->value(), '|'));
        return command + "|" + notify->sub(0) + "|" + notify->sub(1) + "|" + notify->value();
    }

private:
    orvo_string call(const orvo_stringlist& args) {
        const orvo_string& op = args[0];
        const auto text = [&](int i) -> const orvo_string& { return args[i]; };
        const auto number = [&](int i) { return args[i].toInt(); };

        if (op == "controlCreate") {
            return controlCreate(text(1), text(2), text(3), number(4), number(5), number(6),
                                 number(7), text(8));
        }
        if (op == "controlDisable") controlDisable(text(1), text(2));
        if (op == "controlEnable") controlEnable(text(1), text(2));
        if (op == "controlHide") controlHide(text(1), text(2));
        if (op == "controlShow") controlShow(text(1), text(2));
        if (op == "panelShown") panelShown(text(1));
        if (op == "timerStart") timerStart(number(1), number(2));
        if (op == "timerStop") timerStop(number(1));
        if (op == "hostNotify") hostNotify(text(1));
        if (op == "infoPoll") infoPoll(number(1), number(2), number(3));
        if (op == "infoRegister") infoRegister(number(1), number(2), number(3), number(4) != 0);
        if (op == "infoUnregister") infoUnregister(number(1));
        if (op == "infoWrite") infoWrite(number(1), text(2), number(3), number(4) != 0);
        if (op == "navigate") navigate(text(1));
        if (op == "navigateAvailable") return yesNo(navigateAvailable(text(1)));
        if (op == "panelDestroy") return yesNo(panelDestroy(text(1)));
        if (op == "panelPopup") {
            return yesNo(panelPopup(text(1), text(2), number(3), number(4), text(5)));
        }
        if (op == "panelRemove") return yesNo(panelRemove(text(1)));
        if (op == "panelShow") return yesNo(panelShow(text(1), text(2), text(3)));
        if (op == "routerCrosspoint") {
            routerCrosspoint(number(1), number(2), number(3), text(4), number(5) != 0);
        }
        if (op == "routerIndex") return orvo_string(routerIndex(number(1), number(2), text(3)));
        if (op == "routerModify") {
            routerModify(number(1), number(2), number(3), text(4), number(5) != 0);
        }
        if (op == "routerName") {
            orvo_string name = "untouched";
            routerName(number(1), number(2), number(3), name);
            return name;
        }
        if (op == "routerPoll") routerPoll(number(1), number(2), number(3));
        if (op == "routerRegister") {
            routerRegister(number(1), number(2), number(3), number(4) != 0);
        }
        if (op == "routerUnregister") routerUnregister(number(1));
        if (op == "resolveInstance") {
            int device = -1;
            int offset = -1;
            const bool resolved = resolveInstance(text(1), &device, &offset);
            return orvo_string("%1 %2 %3").arg(yesNo(resolved)).arg(device).arg(offset);
        }
        if (op == "textGet") {
            orvo_string value = "untouched";
            textGet(text(1), text(2), text(3), value);
            return "[" + value + "]";
        }
        if (op == "textPut") textPut(text(1), text(2), text(3), text(4));
        if (op == "textPutText") textPut(text(1), text(2), text(3));
        if (op == "matchControlIds") {
            const orvo_stringlist ids = matchControlIds(text(1), text(2));
            return orvo_string(ids.count()) + ":" + ids.toString(',');
        }
        if (op == "getObjectSetting") return "[" + getObjectSetting(text(1), text(2)) + "]";
        if (op == "getWorkstationSetting") return "[" + getWorkstationSetting(text(1)) + "]";
        if (op == "getWorkstation") return orvo_string(getWorkstation());
        if (op == "getDatabaseSize") return orvo_string(getDatabaseSize(number(1), number(2)));
        if (op == "debug") {
            debug(text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8), text(9),
                  text(10));
        }
        if (op == "debugText") debug(text(1));
        if (op == "alarmAction") alarmAction(text(1));
        return "";
    }
};

}  // namespace

ORVO_EXPORT_COMPONENT(probe_component)
