#include "testing/scripted_host.h"

#include <gtest/gtest.h>

#include "platform/win32/name_value.h"
#include "protocol/orvo_keywords.h"

scripted_host::~scripted_host() {
    if (outstandingTexts() != 0) {
        ADD_FAILURE() << outstandingTexts() << " text answer(s) were never released";
    }
}

void scripted_host::answerInstance(const std::string& instance, const std::string& text) {
    m_instances[instance] = text;
}

void scripted_host::answerName(int device, int database, int index, const std::string& text) {
    m_names[{device, database, index}] = text;
}

void scripted_host::answerIndex(int device, int database, const std::string& name, int index) {
    m_indexes[{device, database, name}] = index;
}

void scripted_host::answerTextGet(const std::string& panel, const std::string& control,
                                  const std::string& property, const std::string& text) {
    m_textGetAnswers[{panel, control, property}] = text;
}

void scripted_host::answerControlIds(const std::string& panel, const std::string& pattern,
                                     const std::string& text) {
    m_controlIds[{panel, pattern}] = text;
}

void scripted_host::answerControlCreate(const std::string& panel, const std::string& name,
                                        const std::string& text) {
    m_createdControls[{panel, name}] = text;
}

void scripted_host::answerNavigate(const std::string& target, bool available) {
    m_navigation[target] = available;
}

void scripted_host::failVerb(const std::string& verb) { m_failingVerbs.insert(verb); }

std::string scripted_host::property(const std::string& panel, const std::string& control,
                                    const std::string& name) const {
    const auto found = m_properties.find({panel, control, name});
    return found == m_properties.end() ? std::string() : found->second;
}

void scripted_host::received(std::string_view text) { m_commands.emplace_back(text); }

void scripted_host::badRelease(const char* text) {
    ADD_FAILURE() << "released a text the host does not own (or released it twice): "
                  << static_cast<const void*>(text);
}

host_answer scripted_host::perform(const host_command& command) {
    const std::string verb(command.verb());
    // The tables here are keyed by strings.
    const auto arg = [&command](size_t i) { return std::string(command.arg(i)); };
    const auto textFrom = [](const auto& table, const auto& key) {
        const auto found = table.find(key);
        return found == table.end() ? host_answer::none() : host_answer::textAnswer(found->second);
    };

    if (verb == kVerbResolveInstance) return textFrom(m_instances, arg(0));
    if (verb == kVerbRouterName) {
        return textFrom(m_names,
                        std::tuple{command.intArg(0), command.intArg(1), command.intArg(2)});
    }
    if (verb == kVerbRouterIndex) {
        const auto found = m_indexes.find({command.intArg(0), command.intArg(1), arg(2)});
        return host_answer::integer(found == m_indexes.end() ? 0 : found->second);
    }
    if (verb == kVerbTextPut) {
        // 'property=value' sets that property; a text without "=" is the control's text.
        const std::string assignment = arg(0);
        const std::optional<name_value> property = splitNameValue(assignment);
        const std::string name(property ? property->name : "text");
        m_properties[{arg(1), arg(2), name}] = property ? property->value : assignment;
        return host_answer::none();
    }
    if (verb == kVerbTextGet) {
        const control_key key{arg(0), arg(1), arg(2)};
        if (m_textGetAnswers.count(key) != 0) return textFrom(m_textGetAnswers, key);
        const auto found = m_properties.find(key);
        if (found == m_properties.end()) return host_answer::none();
        return host_answer::textAnswer(arg(2) + "=" + found->second);
    }
    if (verb == kVerbMatchControlIds) {
        return textFrom(m_controlIds, std::pair{arg(0), arg(1)});
    }
    if (verb == kVerbControlCreate) {
        return textFrom(m_createdControls, std::pair{arg(0), arg(1)});
    }
    if (verb == kVerbNavigateAvailable) {
        const auto found = m_navigation.find(arg(0));
        return host_answer::success(found != m_navigation.end() && found->second);
    }
    if (verb == kVerbPanelShow || verb == kVerbPanelPopup || verb == kVerbPanelRemove ||
        verb == kVerbPanelDestroy) {
        return host_answer::success(m_failingVerbs.count(verb) == 0);
    }
    return host_answer::none();
}
