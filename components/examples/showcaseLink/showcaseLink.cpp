#include "components/examples/showcaseLink/showcaseLink.h"

#include "components/examples/showcaseLinkSetup/showcaseLinkSetup.h"
#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

constexpr const char kPanel[] = "1";
constexpr const char kChainId[] = "chainId";

// The seven controls a chain configures, in the order they are enabled or disabled.
constexpr const char* kControls[] = {
    "firstDeviceInstanceA",
    "secondDeviceInstanceA",
    "firstDeviceInstanceB",
    "secondDeviceInstanceB",
    "destA",
    "destB",
    "twoByOne",
};

}  // namespace

showcaseLink::showcaseLink(orvo_host* host, const char* data)
    : orvo_script_helper(host, data), m_setup(showcaseLinkSetup::getObject()) {
    panelShow(kPanel, "showcaseLink.orvo_ui", "");
    panelShown(kPanel);
}

void showcaseLink::buttonCallback(buttonNotify*) {}

void showcaseLink::revertiveCallback(revertiveNotify*) {}

orvo_string showcaseLink::parentCallback(parentNotify* notify) {
    const orvo_string command = notify->command();
    if (command == kChainId) {
        m_chainId = notify->value().toInt();
        applyChain();
    } else if (command == kParentReturn) {
        const orvo_string asked = notify->value();
        if (asked == kParentReturnAll || asked == kChainId) {
            return settings_text().add(kChainId, m_chainId).text();
        }
    } else if (command == kParentCommands) {
        return settings_text().add(kChainId, "[value]").text();
    }
    return "";
}

void showcaseLink::timerCallback(int) {}

void showcaseLink::applyChain() {
    const showcaseLinkItem item =
        m_setup != nullptr ? m_setup->getChainById(m_chainId) : showcaseLinkItem();
    if (!item.isValid()) {
        for (const char* control : kControls) controlDisable(kPanel, control);
        return;
    }
    for (const char* control : kControls) controlEnable(kPanel, control);
    textPut("navigatedest", item.firstDeviceA, kPanel, "firstDeviceInstanceA");
    textPut("navigatedest", item.secondDeviceA, kPanel, "secondDeviceInstanceA");
    textPut("navigatedest", item.firstDeviceB, kPanel, "firstDeviceInstanceB");
    textPut("navigatedest", item.secondDeviceB, kPanel, "secondDeviceInstanceB");
    textPut("index", orvo_string(item.destA), kPanel, "destA");
    textPut("index", orvo_string(item.destB), kPanel, "destB");
    textPut("instance", item.twoByOne, kPanel, "twoByOne");
}

ORVO_EXPORT_COMPONENT(showcaseLink)
