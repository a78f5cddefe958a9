// Renaming in the XY panel: the rename dialog (panel 4), which edits the button name, the soft name
// and a third field (hardware name or details) of the selected source or destination, and the
// keyboard popup (panel 3), which writes the button name alone.
#include "components/router/matrixPanel/matrixPanel.h"

namespace {

constexpr int kSoftNameOffset = 2;
constexpr int kThirdFieldOffset = 4;

// More than 5 characters show as two lines of at most 5.
orvo_string hardwareDisplay(const orvo_string& name) {
    if (name.length() <= 5) return name;
    return name.left(5) + "|" + name.mid(5, 5);
}

// What the keyboard is set to when a field button of the dialog is pressed.
struct field_choice {
    int minLength;
    int maxLength;
    const char* preview;
};

constexpr const char* kFieldButtons[] = {"btnButtonName", "btnSoftName", "btnHardwareName"};

}  // namespace

void matrixPanel::readRenameOptions() {
    const orvo_string object = "matrixPanel_Rename_Options_" + m_routerList;
    // A missing setting reads empty, which leaves soft names editable.
    m_softNamesEditable = getObjectSetting(object, "editSourceSoftName").lower() != "false";
    const orvo_string third = getObjectSetting(object, "editHardware/Details").lower();
    if (third == "false") {
        m_thirdFieldMode = third_field_mode::hidden;
    } else if (third == "details") {
        m_thirdFieldMode = third_field_mode::details;
    } else {
        m_thirdFieldMode = third_field_mode::hardwareName;
    }
}

void matrixPanel::renameDialogButton(buttonNotify* notify) {
    const orvo_string id = notify->id();
    if (id == "btnButtonName" || id == "btnSoftName" || id == "btnHardwareName") {
        chooseField(id);
    } else if (id == "keyboard") {
        typed();
    } else if (id == "save") {
        saveRename(notify->panel());
    } else if (id == "cancel") {
        backToMain(notify->panel());
    }
}

void matrixPanel::keyboardPopupButton(buttonNotify* notify) {
    const orvo_string panel = notify->panel();
    const orvo_string id = notify->id();
    if (id == "close") {
        panelDestroy(panel);
    } else if (id == "keyboard") {
        orvo_string name;
        textGet("text", panel, id, name);
        // Written even when unchanged.
        routerModify(m_routerDevice, m_renameTargetIsDest ? 1 : 0, renameIndex(), name, false);
        highlight(renameSide(), renameIndex());
        panelDestroy(panel);
    }
}

int matrixPanel::renameIndex() const {
    return m_renameTargetIsDest ? m_selectedDest : m_selectedSource;
}

matrixPanel::port_side matrixPanel::renameSide() const {
    return m_renameTargetIsDest ? port_side::dest : port_side::source;
}

void matrixPanel::openRename(port_side side) {
    m_renameTargetIsDest = side == port_side::dest;
    panelRemove("1");
    panelShow("4", "rename.orvo_ui");
    textPut("text", m_renameTargetIsDest ? "Rename Destination" : "Rename Source", "4",
            "lblRenameAction");
    for (const char* control : {"btnSoftName", "preview_soft_name"}) {
        if (m_softNamesEditable) {
            controlShow("4", control);
        } else {
            controlHide("4", control);
        }
    }
    const int index = renameIndex();
    const int database = m_renameTargetIsDest ? 1 : 0;
    const orvo_string buttonName = portName(database, index);
    const orvo_string softName = portName(database + kSoftNameOffset, index);
    const orvo_string thirdField = portName(database + kThirdFieldOffset, index);
    textPut("text", orvo_string(index), "4", "header_index");
    textPut("text", oneLine(buttonName), "4", "header_button_name");
    textPut("text", oneLine(softName), "4", "header_soft_name");
    textPut("text", buttonName, "4", "preview_button_name");
    textPut("text", softName, "4", "preview_soft_name");
    showThirdField(thirdField);
}

void matrixPanel::showThirdField(const orvo_string& stored) {
    switch (m_thirdFieldMode) {
        case third_field_mode::details:
            controlShow("4", "btnHardwareName");
            textPut("text", "Details", "4", "btnHardwareName");
            controlHide("4", "preview_hardware_name");
            controlShow("4", "preview_details");
            textPut("text", stored, "4", "preview_details");
            break;
        case third_field_mode::hidden:
            controlHide("4", "preview_hardware_name");
            controlHide("4", "preview_details");
            controlHide("4", "btnHardwareName");
            break;
        case third_field_mode::hardwareName:
            controlShow("4", "btnHardwareName");
            textPut("text", "Hardware Name", "4", "btnHardwareName");
            controlHide("4", "preview_details");
            controlShow("4", "preview_hardware_name");
            textPut("text", stored, "4", "hidden_hardware_name");
            textPut("text", hardwareDisplay(stored), "4", "preview_hardware_name");
            break;
    }
}

void matrixPanel::chooseField(const orvo_string& button) {
    field_choice choice{};
    edit_field field = edit_field::none;
    if (button == "btnButtonName") {
        choice = {1, 16, "preview_button_name"};
        field = m_renameTargetIsDest ? edit_field::destButtonName : edit_field::sourceButtonName;
    } else if (button == "btnSoftName") {
        choice = {0, 32, "preview_soft_name"};
        field = edit_field::softName;
    } else {
        choice = m_thirdFieldMode == third_field_mode::hardwareName
                     ? field_choice{1, 10, "hidden_hardware_name"}
                     : field_choice{0, 255, "preview_details"};
        field = m_renameTargetIsDest ? edit_field::destThirdField : edit_field::sourceThirdField;
    }
    textPut("numpadValidation", "Length", "4", "keyboard");
    textPut("minLength", orvo_string(choice.minLength), "4", "keyboard");
    textPut("maxLength", orvo_string(choice.maxLength), "4", "keyboard");
    for (const char* fieldButton : kFieldButtons) {
        textPut("statesheet", button == fieldButton ? "edit_name_selected" : "edit_name_deselected",
                "4", fieldButton);
    }
    orvo_string current;
    textGet("text", "4", choice.preview, current);
    textPut("text", current, "4", "keyboard");
    textPut("setFocus", "setFocus", "4", "keyboard");
    m_editField = field;
}

void matrixPanel::typed() {
    orvo_string text;
    textGet("text", "4", "keyboard", text);
    switch (m_editField) {
        case edit_field::sourceButtonName:
        case edit_field::destButtonName:
            textPut("text", text, "4", "preview_button_name");
            break;
        case edit_field::softName:
            textPut("text", text, "4", "preview_soft_name");
            break;
        case edit_field::sourceThirdField:
        case edit_field::destThirdField:
            if (m_thirdFieldMode == third_field_mode::hardwareName) {
                textPut("text", text, "4", "hidden_hardware_name");
                textPut("text", hardwareDisplay(text), "4", "preview_hardware_name");
            } else {
                textPut("text", text, "4", "preview_details");
            }
            break;
        case edit_field::none:
            break;
    }
}

void matrixPanel::saveRename(const orvo_string& panel) {
    const int index = renameIndex();
    const int database = m_renameTargetIsDest ? 1 : 0;
    const orvo_string buttonName = portName(database, index);
    const orvo_string softName = portName(database + kSoftNameOffset, index);
    const orvo_string thirdField = portName(database + kThirdFieldOffset, index);
    orvo_string newButtonName, newSoftName, newThirdField;
    textGet("text", "4", "preview_button_name", newButtonName);
    textGet("text", "4", "preview_soft_name", newSoftName);
    textGet("text", "4",
            m_thirdFieldMode == third_field_mode::hardwareName ? "hidden_hardware_name"
                                                               : "preview_details",
            newThirdField);
    writeIfChanged(database, buttonName, newButtonName);
    writeIfChanged(database + kSoftNameOffset, softName, newSoftName);
    // Hidden, the third field was never filled in, so its empty preview must not erase the entry.
    if (m_thirdFieldMode != third_field_mode::hidden) {
        writeIfChanged(database + kThirdFieldOffset, thirdField, newThirdField);
    }
    highlight(renameSide(), index);
    backToMain(panel);
}

void matrixPanel::writeIfChanged(int database, const orvo_string& stored,
                                 const orvo_string& edited) {
    if (edited != stored) routerModify(m_routerDevice, database, renameIndex(), edited, false);
}

void matrixPanel::backToMain(const orvo_string& panel) {
    panelDestroy(panel);
    panelShow("1", "main.orvo_ui");
}
