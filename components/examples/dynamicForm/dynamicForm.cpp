#include "components/examples/dynamicForm/dynamicForm.h"

#include <optional>

#include "components/examples/dynamicForm/form_layout.h"

namespace {

constexpr const char kPanel[] = "1";
constexpr const char kPanelFile[] = "dynamicForm";

// Written byte for byte by the two buttons.
constexpr const char kLayout1[] =
    R"({"buttons":[{"name":"button_01","class":"orvo_control","x":0,"y":0,"w":100,"h":100},)"
    R"({"name":"button_02","class":"orvo_control","x":100,"y":100,"w":100,"h":100}]})";
constexpr const char kLayout2[] =
    R"({"buttons":[{"name":"button_01","class":"orvo_control","x":100,"y":0,"w":100,"h":100},)"
    R"({"name":"button_02","class":"orvo_control","x":0,"y":100,"w":100,"h":100}]})";

}  // namespace

dynamicForm::dynamicForm(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    showPanel();
    resolveInstance("myInfodriver", &m_layoutDevice, nullptr);
    const int workstation = getWorkstation();
    infoRegister(m_layoutDevice, workstation, workstation, false);
}

void dynamicForm::showPanel() { panelShow(kPanel, kPanelFile, ""); }

void dynamicForm::buttonCallback(buttonNotify* notify) {
    if (notify->panel() != kPanel) return;
    const orvo_string id = notify->id();
    const char* layout = id == "layout_1" ? kLayout1 : id == "layout_2" ? kLayout2 : nullptr;
    if (layout != nullptr) infoWrite(m_layoutDevice, layout, getWorkstation(), false);
}

void dynamicForm::revertiveCallback(revertiveNotify* notify) {
    panelDestroy(kPanel);
    showPanel();
    const orvo_string text = notify->sInfo();
    if (text.isEmpty() || text.str().front() != '{') return;
    const std::optional<form_layout> layout = form_layout::read(text.str());
    if (!layout) {
        debug("Json parse error");
        return;
    }
    for (const form_control& item : layout->controls()) {
        const orvo_string name = item.name;
        const orvo_string className = item.className;
        const orvo_string x = orvo_string(item.x);
        const orvo_string y = orvo_string(item.y);
        const orvo_string width = orvo_string(item.width);
        const orvo_string height = orvo_string(item.height);
        if (!item.isValid) {
            debug("Invalid control params %1 %2 %3 %4 %5 %6", name, className, x, y, width, height);
            continue;
        }
        if (controlCreate(kPanel, name, className, item.x, item.y, item.width, item.height, "")
                .isEmpty()) {
            debug("Didn't create control: %1 %2 %3 %4 %5 %6", name, className, x, y, width, height);
        }
    }
    textPut("stylesheet", "enum_alarm", kPanel, "button_01");
    textPut("stylesheet", "enum_ok", kPanel, "button_02");
}

orvo_string dynamicForm::parentCallback(parentNotify*) { return ""; }

void dynamicForm::timerCallback(int id) { timerStop(id); }

ORVO_EXPORT_COMPONENT(dynamicForm)
