#include "components/auxiliary/sound_guard/sound_guard.h"

#include <climits>

#include "framework/settings_text.h"
#include "protocol/orvo_keywords.h"

namespace {

// The database of an audio device that holds each destination's audio type.
constexpr int kAudioTypeDatabase = 7;

// The device a device offset names from base; a sum past the int range names no device.
int offsetDevice(int offset, int base) {
    const long long device = static_cast<long long>(offset) + base;
    return device < INT_MIN || device > INT_MAX ? 0 : static_cast<int>(device);
}

}  // namespace

sound_guard::sound_guard(orvo_host* host, const char* data) : orvo_script_helper(host, data) {
    showState(shown_state::disabled);
    panelShow("1", "main.orvo_ui");
    controlDisable("1", "button");
}

orvo_string sound_guard::parentCallback(parentNotify* notify) {
    const orvo_string name = notify->command();
    const orvo_string value = notify->value();
    if (name == "instance") {
        m_instance = value;
        if (value.isEmpty()) {
            m_deviceBase = 0;
        } else {
            resolveInstance(value, &m_deviceBase, nullptr);
        }
    } else if (name == "lock_instance") {
        m_lockInstance = value;
        if (value.isEmpty()) {
            m_lockBase = 0;
        } else {
            resolveInstance(value, &m_lockBase, nullptr);
        }
    } else if (name == "index") {
        applyIndex(value);
    } else if (name == kParentReturn) {
        return settings_text().add("lock_instance", m_lockInstance).add("index", m_index).text();
    }
    return orvo_string();
}

void sound_guard::applyIndex(const orvo_string& value) {
    // An empty value keeps the destination and devices, and only reads them again.
    if (!value.isEmpty()) {
        m_rawIndex = value.toInt();
        m_deviceOffset = m_rawIndex / kIndexesPerDevice;
        m_index = m_rawIndex % kIndexesPerDevice;
        // Without a lock instance there is no lock device: the offset alone would name an
        // unrelated device, whose slots a press would then overwrite.
        m_deviceLock = m_lockBase == 0 ? 0 : offsetDevice(m_deviceOffset, m_lockBase);
        m_device = offsetDevice(m_deviceOffset, m_deviceBase);
    }
    debug("sound_guard::parentCallback m_deviceLock(%1) m_index(%2) m_device(%3) ",
          orvo_string(m_deviceLock), orvo_string(m_index), orvo_string(m_device));

    orvo_string text;
    routerName(m_device, kAudioTypeDatabase, m_index, text);
    switch (text.isEmpty() ? '\0' : text.c_str()[0]) {
        case 'M':
            m_audioType = audio_type::mono;
            break;
        case 'L':
        case '7':
            m_audioType = audio_type::stereo;
            break;
        case '1':
            m_audioType = audio_type::surround;
            break;
        default:
            m_audioType = audio_type::none;
            break;
    }
    m_channelStates.clear();
    registerChannels();
    showState(m_audioType == audio_type::none ? shown_state::disabled : shown_state::unknown);
}

void sound_guard::registerChannels() {
    if (m_audioType == audio_type::none || m_deviceLock == 0) return;
    const int last = m_index + (m_audioType == audio_type::mono     ? 0
                                : m_audioType == audio_type::stereo ? 1
                                                                    : 5);
    for (int slot = m_index; slot <= last; ++slot) m_channelStates[slot] = kUnknown;
    infoRegister(m_deviceLock, m_index, last, false);
    if (m_audioType == audio_type::stereo) {
        infoPoll(m_deviceLock, m_index, m_index);
        infoPoll(m_deviceLock, last, last);
    } else {
        infoPoll(m_deviceLock, m_index, last);
    }
}

void sound_guard::revertiveCallback(revertiveNotify* notify) {
    if (m_deviceLock == 0 || notify->device() != m_deviceLock) return;
    const orvo_string text = notify->sInfo();
    debug("sound_guard::revertiveCallback %1 %2 %3", orvo_string(notify->device()),
          orvo_string(notify->index()), text);
    const auto channel = m_channelStates.find(notify->index());
    if (channel != m_channelStates.end()) {
        channel->second = text.toInt() != 0 ? kLocked : kUnlocked;
    }
    evaluate();
}

void sound_guard::evaluate() {
    if (m_index <= 0) {
        debug("no dest set - disabling button");
        showState(shown_state::disabled);
        return;
    }
    // A destination of unknown type has no channels and stays disabled, even when a slot of an
    // earlier destination still reports.
    if (m_channelStates.empty()) {
        showState(shown_state::disabled);
        return;
    }
    bool isAnyLocked = false;
    for (const auto& [slot, state] : m_channelStates) {
        debug("checking....%1 %2", orvo_string(slot), orvo_string(state));
        // A channel that has not reported yet counts as locked.
        if (state != kUnlocked) isAnyLocked = true;
    }
    showState(isAnyLocked ? shown_state::locked : shown_state::unlocked);
}

void sound_guard::showState(shown_state state) {
    if (state == shown_state::disabled) {
        controlDisable("1", "button");
        return;
    }
    controlEnable("1", "button");
    if (state == shown_state::unknown) {
        textPut("statesheet", "enum_unknown", "1", "button");
        // A new destination is not known to be locked, so a press locks it rather than unlocking
        // it because the previous destination was locked.
        m_isLocked = false;
    } else if (state == shown_state::unlocked) {
        textPut("statesheet", "dest_unlocked", "1", "button");
        m_isLocked = false;
    } else {
        textPut("statesheet", "dest_locked", "1", "button");
        m_isLocked = true;
    }
}

void sound_guard::buttonCallback(buttonNotify*) {
    if (m_deviceLock == 0 || m_index <= 0) return;
    const orvo_string state = m_isLocked ? "0" : "1";
    for (const auto& [slot, ignored] : m_channelStates) {
        infoWrite(m_deviceLock, state, slot, false);
    }
}

void sound_guard::timerCallback(int) {}

ORVO_EXPORT_COMPONENT(sound_guard)
