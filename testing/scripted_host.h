// scripted_host.h: the host that component tests drive. It logs every command text in order and
// answers from tables the test fills: instances (SD), names (RN), indexes (RI), control properties
// (TG, also fed by TP), control id lists (XI), created controls (CC), navigation targets (NIA) and
// the success of PS, PP, PR and PD. Text answers must be released exactly once: a double or
// foreign release, or an answer never released, fails the running test.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/core/command_interpreter.h"

class scripted_host final : public command_interpreter {
public:
    scripted_host() = default;
    // Fails the test for every text answer that was never released.
    ~scripted_host() override;

    // Every command text received with code 0, in order.
    const std::vector<std::string>& commands() const { return m_commands; }
    void clearCommands() { m_commands.clear(); }

    // SD '<instance>' answers text ("27 100"); an unknown instance answers null.
    void answerInstance(const std::string& instance, const std::string& text);
    // RN device database index answers text; unknown entries answer null.
    void answerName(int device, int database, int index, const std::string& text);
    // RI device database 'name' answers index; unknown names answer 0.
    void answerIndex(int device, int database, const std::string& name, int index);
    // TG 'panel' 'control' 'property' answers text as it is (it may name another property).
    // Without such an entry, a property set by TP answers "property=value", others null.
    void answerTextGet(const std::string& panel, const std::string& control,
                       const std::string& property, const std::string& text);
    // XI 'panel' 'pattern' answers text ("alm_1,alm_2"); unknown patterns answer null.
    void answerControlIds(const std::string& panel, const std::string& pattern,
                          const std::string& text);
    // CC for control name on panel answers text; others answer null.
    void answerControlCreate(const std::string& panel, const std::string& name,
                             const std::string& text);
    // NIA 'target' answers success; unknown targets answer failure.
    void answerNavigate(const std::string& target, bool available);
    // Makes PS, PP, PR or PD (verb) answer failure; they succeed by default.
    void failVerb(const std::string& verb);

    // The last value TP set for a control's property; empty when never set.
    std::string property(const std::string& panel, const std::string& control,
                         const std::string& property) const;

protected:
    host_answer perform(const host_command& command) override;
    void received(std::string_view text) override;
    void badRelease(const char* text) override;

private:
    using control_key = std::tuple<std::string, std::string, std::string>;

    std::vector<std::string> m_commands;
    std::map<std::string, std::string> m_instances;
    std::map<std::tuple<int, int, int>, std::string> m_names;
    std::map<std::tuple<int, int, std::string>, int> m_indexes;
    std::map<control_key, std::string> m_textGetAnswers;
    std::map<control_key, std::string> m_properties;
    std::map<std::pair<std::string, std::string>, std::string> m_controlIds;
    std::map<std::pair<std::string, std::string>, std::string> m_createdControls;
    std::map<std::string, bool> m_navigation;
    std::set<std::string> m_failingVerbs;
};
