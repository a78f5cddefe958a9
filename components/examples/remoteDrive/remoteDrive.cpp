#include "components/examples/remoteDrive/remoteDrive.h"

namespace {

constexpr const char kPanel[] = "1";

}  // namespace

remoteDrive::remoteDrive(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow(kPanel, "remoteDrive.orvo_ui");
}

// Letting go calls back (controlDisconnected), so it runs while the whole object still exists.
remoteDrive::~remoteDrive() { m_controller.reset(); }

void remoteDrive::buttonCallback(buttonNotify* notify) {
    if (m_controller == nullptr) return;
    const orvo_string id = notify->id();
    if (id != "get" && id != "set") return;
    orvo_string slot;
    textGet("text", kPanel, "slot", slot);
    if (id == "get") {
        int value = 0;
        std::string text;
        m_controller->readSlot(slot.toInt(), value, text);
        textPut("text", orvo_string("%1 %2").arg(value).arg(text), kPanel, "value");
    } else {
        orvo_string setValue;
        textGet("text", kPanel, "setValue", setValue);
        m_controller->sendInfoWrite(m_device, slot.toInt(), setValue.str());
    }
}

void remoteDrive::revertiveCallback(revertiveNotify*) {}

orvo_string remoteDrive::parentCallback(parentNotify* notify) {
    if (notify->command() == "instance" && notify->value() != m_instance) {
        m_instance = notify->value();
        resolveInstance(m_instance, &m_device, nullptr);
        m_controller.reset();
        m_controller = std::make_unique<qdRemoteDrive>(this, "qdRemoteDrive");
        m_controller->connect('I', m_device, kLinkModeInterface, 0);
    }
    return "";
}

void remoteDrive::timerCallback(int) {}

void remoteDrive::controlConnected(int device) {
    textPut("text", orvo_string("Device %1 connected").arg(device), kPanel, "status");
}

void remoteDrive::controlDisconnected(int device) {
    textPut("text", orvo_string("Device %1 disconnected").arg(device), kPanel, "status");
}

void remoteDrive::driverRevertive(int device, int index, int value, const std::string& text) {
    textPut("text", orvo_string("%1 %2 %3 %4").arg(device).arg(index).arg(value).arg(text), kPanel,
            "revertive");
}

bool remoteDrive::commandReceived(int device, int index, int numericText, const std::string& text,
                                  int workstation) {
    // The station's text goes in last, so a marker inside it cannot take another number.
    const orvo_string shownText = orvo_string("%1 %2 %3 ").arg(device).arg(index).arg(numericText) +
                                  orvo_string(text) + " " + orvo_string(workstation);
    textPut("text", shownText, kPanel, "command");
    return false;
}

ORVO_EXPORT_COMPONENT(remoteDrive)
