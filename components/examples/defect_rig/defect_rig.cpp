#include "components/examples/defect_rig/defect_rig.h"

namespace {

constexpr int kDevice = 4002;
constexpr int kFirstLength = 250;
constexpr int kLastLength = 260;

}  // namespace

defect_rig::defect_rig(orvo_host* host, const char* data) : example_template(host, data) {
    panelShow("1", "defect_rig.orvo_ui", "");
    m_infodriver = std::make_unique<qdInfodriver>(nullptr, "qdInfodriver");
    m_infodriver->connect(kDevice, kLinkModeInterface, 0);
    for (int length = kFirstLength; length <= kLastLength; ++length) {
        // Slot n gets n characters; a refused slot is skipped and the loop goes on.
        const orvo_string text = orvo_string().justifyRight(length, 'x');
        m_infodriver->writeSlot(length, text.str(), false);
    }
}

defect_rig::~defect_rig() = default;

void defect_rig::buttonCallback(buttonNotify* notify) { templateButton(notify); }

void defect_rig::revertiveCallback(revertiveNotify*) {}

orvo_string defect_rig::parentCallback(parentNotify* notify) { return templateParameter(notify); }

void defect_rig::timerCallback(int id) { timerStop(id); }

ORVO_EXPORT_COMPONENT(defect_rig)
