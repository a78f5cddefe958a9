// host_test_component.cpp: a component that exists only for the panel host's tests. It records
// every callback it gets, answers "return=log" with the record, "return=data" with its panel
// folder and "return=<name>" with a setting given as "set.<name>=<value>", and performs the raw
// command text of "send=<text>" (or "send.text=<text>", answering the host's text, or
// "send.number=<text>", answering the host's number), so a test can send any command as a
// component would. A panel folder ending in "decline" makes its constructor fail.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/orvo_script_helper.h"

namespace {

class host_test_component final : public orvo_script_helper {
public:
    host_test_component(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
        if (panelPath.str().ends_with("decline")) throw std::runtime_error("declined");
    }
    ~host_test_component() override {
        debug("host_test_component::~host_test_component " + panelPath);
    }

protected:
    void buttonCallback(buttonNotify* notify) override {
        record("button:" + notify->panel() + "|" + notify->id() + "|" + notify->command() + "|" +
               notify->sub(0) + "|" + notify->value());
    }
    void revertiveCallback(revertiveNotify* notify) override {
        record(orvo_string("revertive:%1|%2|%3|%4")
                   .arg(notify->device())
                   .arg(notify->index())
                   .arg(notify->info())
                   .arg(notify->sInfo()));
    }
    void databaseCallback(databaseNotify* notify) override {
        record(orvo_string("database:%1|%2|%3|%4")
                   .arg(notify->device())
                   .arg(notify->database())
                   .arg(notify->index())
                   .arg(notify->sInfo()));
    }
    void timerCallback(int id) override {
        record(orvo_string("timer:%1").arg(id));
        if (m_settings["once"] == "true") timerStop(id);
    }
    orvo_string parentCallback(parentNotify* notify) override {
        const std::string command = notify->command().str();
        const std::string value = notify->value().str();
        if (command == "return") {
            if (value == "log") return join(m_log);
            if (value == "data") return "data=" + panelPath;
            const auto found = m_settings.find(value);
            return found == m_settings.end() ? orvo_string()
                                             : orvo_string(value + "=" + found->second);
        }
        record("parent:" + notify->command() +
               (notify->sub(0).isEmpty() ? "" : "." + notify->sub(0)) + "=" + notify->value());
        if (command == "set") m_settings[notify->sub(0).str()] = value;
        if (command == "send") return send(notify->sub(0).str(), value);
        return "";
    }

private:
    // Sends text as it is: this double tests how the host reads and answers command texts.
    orvo_string send(const std::string& kind, const std::string& text) {
        const intptr_t answer = host->execute(text.c_str(), kExecutePerform);
        if (kind == "number") return orvo_string(static_cast<int>(answer));
        if (kind != "text") return "";
        if (answer == 0) return "null";
        const orvo_string copy(reinterpret_cast<const char*>(answer));
        host->execute(reinterpret_cast<const char*>(answer), kExecuteRelease);
        return "text:" + copy;
    }
    void record(const orvo_string& entry) { m_log.push_back(entry.str()); }
    static orvo_string join(const std::vector<std::string>& entries) {
        std::string text;
        for (const std::string& entry : entries) text += (text.empty() ? "" : "\n") + entry;
        return text;
    }

    std::vector<std::string> m_log;
    std::map<std::string, std::string> m_settings;
};

}  // namespace

ORVO_EXPORT_COMPONENT(host_test_component)
