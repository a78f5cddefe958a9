#include "components/examples/autoTemplate/autoTemplate.h"

namespace {

constexpr const char kPanel[] = "1";
constexpr int kSwitchSlot = 1;
constexpr int kDestinationNames = 1;

}  // namespace

followAuto::followAuto(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    panelShow(kPanel, "p1.orvo_ui");
    resolveInstance("followAuto", &m_followDevice, nullptr);
    if (m_followDevice == 0) {
        showInfo("followAuto instance not set");
        return;
    }
    m_infodriver = std::make_unique<qdInfodriver>(this, "qdInfodriver");
    m_infodriver->connect(m_followDevice, kLinkModeInterface, 0);
    std::string slot;
    m_infodriver->readSlot(kSwitchSlot, slot);
    m_enabled = slot == "1";

    resolveInstance("myRouter", &m_routerDevice, nullptr);
    if (m_routerDevice == 0) {
        showInfo("myRouter instance not set");
        return;
    }
    m_routerSize = getDatabaseSize(m_routerDevice, kDestinationNames);
    if (m_routerSize == 0) {
        showInfo("myRouter is of zero size");
        return;
    }
    routerRegister(m_routerDevice, 1, m_routerSize, false);
    routerPoll(m_routerDevice, 1, m_routerSize);
}

// The detach calls back (driverDisconnected), so it runs while the whole object still exists.
followAuto::~followAuto() { m_infodriver.reset(); }

void followAuto::buttonCallback(buttonNotify*) {}

void followAuto::revertiveCallback(revertiveNotify* notify) {
    if (notify->device() != m_routerDevice) return;
    const int index = notify->index();
    const int info = notify->info();
    const orvo_string seen = orvo_string("RR %1 %2 %3").arg(notify->device()).arg(index).arg(info);
    textPut("text", seen, kPanel, "lastRevertive");

    const auto known = m_lastSource.find(index);
    const bool isFirst = known == m_lastSource.end();
    const int old = isFirst ? 0 : known->second;
    m_lastSource[index] = info;
    // The first report of a destination is its state at start, not a change to follow.
    if (isFirst) return;
    if (info == old || !m_active || !m_enabled || index % 2 == 0) return;

    const int source = info == 0 ? 0 : info + 1;
    routerCrosspoint(m_routerDevice, source, index + 1, "", false);
    textPut("text", seen, kPanel, "lastActiveRevertive");
    // The text names the source that was routed, so an unrouted destination reads 0.
    textPut("text", orvo_string("RC %1 %2 %3").arg(m_routerDevice).arg(index + 1).arg(source),
            kPanel, "lastCommand");
}

orvo_string followAuto::parentCallback(parentNotify*) { return ""; }

void followAuto::timerCallback(int) {}

void followAuto::driverConnected(int) { showInfo("Connected to Infodriver"); }

void followAuto::driverDisconnected(int) { showInfo("Disconnected from Infodriver"); }

void followAuto::redundancyChanged(int, int state) {
    if (state == 1) {
        m_active = false;
        textPut("text", "RxOnly", kPanel, "redundancy");
    } else if (state == 2) {
        m_active = true;
        textPut("text", "TxRx", kPanel, "redundancy");
    }
}

void followAuto::slotChanged(int, int index, const std::string& text) {
    if (index != kSwitchSlot) return;
    m_enabled = orvo_string(text).toInt() != 0;
    const char* const normal = m_enabled ? "1" : "0";
    // The driver reports our own write back as a slot change; writing a text that is already
    // normal again would echo between the two for ever.
    if (text != normal) m_infodriver->writeSlot(kSwitchSlot, normal, false);
}

void followAuto::showInfo(const orvo_string& text) { textPut("text", text, kPanel, "info"); }

ORVO_EXPORT_COMPONENT(followAuto)
