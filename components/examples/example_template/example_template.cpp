#include "components/examples/example_template/example_template.h"

#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr const char kPanel[] = "1";
constexpr const char kMessageControl[] = "4";
constexpr const char kMyParam[] = "myParam";

}  // namespace

void example_template::templateButton(buttonNotify* notify) {
    if (notify->panel() != kPanel) return;
    const int id = notify->id().toInt();
    if (id < 1 || id > 3) return;
    textPut("text", "you pressed|control " + orvo_string(id), kPanel, kMessageControl);
}

orvo_string example_template::templateParameter(parentNotify* notify) {
    const orvo_string command = notify->command();
    if (command == "instance") {
        if (notify->value() != m_instance) m_instance = notify->value();
    } else if (command == kMyParam) {
        m_myParam = notify->value();
    } else if (command == kParentReturn) {
        const orvo_string asked = notify->value();
        if (asked == kParentReturnAll || asked == kMyParam) {
            return settings_text().add(kMyParam, m_myParam).text();
        }
    } else if (command == kParentEvents) {
        return "notify=*";
    } else if (command == kParentCommands) {
        return "myParam=[value]";
    }
    return "";
}
