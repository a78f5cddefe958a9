#include "components/status/vekLimits/vekLimits.h"

#include "client/qdClient.h"

namespace {

constexpr const char kPanel[] = "1";

}  // namespace

vekLimits::vekLimits(orvo_host* host, const char* data) : example_template(host, data) {
    panelShow(kPanel, "vekLimits.orvo_ui");
    panelShown(kPanel);
    const auto show = [this](const char* control, const orvo_string& text) {
        textPut("text", text, kPanel, control);
    };
    qdClient client(nullptr, "qdClient");
    if (client.connect(kLinkModeInterface)) {
        show("maxDevices", "No");
        show("maxIndexes", "VEK");
        show("maxSources", "Connection");
        show("maxDatabases", "");
        show("maxString", "");
        return;
    }
    show("maxDevices", orvo_string("%1").arg(client.queryMaxDevices()));
    show("maxIndexes", orvo_string("%1").arg(client.queryMaxSlots()));
    show("maxSources", orvo_string("%1").arg(client.queryMaxSources()));
    show("maxDatabases", orvo_string("%1").arg(client.queryDatabaseCount()));
    show("maxString", orvo_string("%1").arg(client.queryMaxStringLength()));
}

void vekLimits::buttonCallback(buttonNotify* notify) { templateButton(notify); }

void vekLimits::revertiveCallback(revertiveNotify*) {}

orvo_string vekLimits::parentCallback(parentNotify* notify) { return templateParameter(notify); }

void vekLimits::timerCallback(int id) { timerStop(id); }

ORVO_EXPORT_COMPONENT(vekLimits)
