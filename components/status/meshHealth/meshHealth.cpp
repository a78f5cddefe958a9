#include "components/status/meshHealth/meshHealth.h"

#include "framework/settings_text.h"
#include "platform/strings/orvo_stringlist.h"
#include "protocol/network_link_texts.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr const char kPanel[] = "1";

}  // namespace

meshHealth::meshHealth(orvo_host* host, const char* data) : example_template(host, data) {
    panelShow(kPanel, "meshHealth.orvo_ui", "");
    panelShown(kPanel);
    m_client = std::make_unique<qdClient>(this, "qdClient");
    m_client->connect(kLinkModeInterface);
}

meshHealth::~meshHealth() = default;

void meshHealth::buttonCallback(buttonNotify* notify) { templateButton(notify); }

void meshHealth::revertiveCallback(revertiveNotify*) {}

orvo_string meshHealth::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    const orvo_string value = notify->value();
    if (command == "instance") {
        if (value == m_instance) return "";
        m_instance = value;
        m_client->unregisterAll();
        resolveInstance(m_instance, &m_device, nullptr);
        m_client->registerRange(m_device, kLinkSlot, kLinkSlot, true);
    } else if (command == "name") {
        m_name = value;
    } else if (command == "workstation") {
        m_workstation = value.toInt();
        m_client->sendNetworkString(m_workstation, m_device, kLinkQuery, 0);
        showText("name", m_name + " - WS " + orvo_string(m_workstation));
    } else if (command == kParentReturn) {
        if (value == kParentReturnAll) {
            return settings_text().add("name", m_name).add("workstation", m_workstation).text();
        }
        if (value == "name") return settings_text().add("name", m_name).text();
        if (value == "workstation") {
            return settings_text().add("workstation", m_workstation).text();
        }
    } else if (command == kParentEvents) {
        return "notify=*";
    } else if (command == kParentCommands) {
        return "myParam=[value]";
    }
    return "";
}

void meshHealth::timerCallback(int id) { timerStop(id); }

void meshHealth::networkString(int workstation, int, const std::string& text, int) {
    if (workstation != m_workstation) return;
    const orvo_stringlist parts(orvo_string(text), '=');
    const orvo_string& key = parts[0];
    if (key == kLinkAddress || key == kLinkPeer || key == kLinkPort || key == kLinkAlt) {
        showText(key, parts[1]);
    } else if (key == kLinkStatus) {
        // A value that is no number reads as 0, so it shows as broken.
        switch (parts[1].toInt()) {
            case kLinkRxOnly:
                textPut("stylesheet", "enum_warning", kPanel, kLinkStatus);
                showText(kLinkStatus, "Ok (RxOnly)");
                break;
            case kLinkTxRx:
                textPut("stylesheet", "enum_ok", kPanel, kLinkStatus);
                showText(kLinkStatus, "Ok (TxRx)");
                break;
            default:
                textPut("stylesheet", "enum_alarm", kPanel, kLinkStatus);
                showText(kLinkStatus, "BROKEN");
                break;
        }
    }
}

void meshHealth::showText(const orvo_string& control, const orvo_string& text) {
    textPut("text", text, kPanel, control);
}

ORVO_EXPORT_COMPONENT(meshHealth)
