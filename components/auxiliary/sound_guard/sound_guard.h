// sound_guard.h: the audio lock button. It locks and unlocks one audio destination, given as an
// index that carries a device offset (index / 4096) and an index within the device. The audio
// type in the device's database 7 says how many consecutive channels the destination has (one,
// two or six); each channel's lock is a slot on a lock infodriver. The button shows locked when
// any channel is locked, and a press writes the opposite state to every channel.
#pragma once

#include <map>

#include "framework/orvo_script_helper.h"
#include "platform/strings/orvo_string.h"

class sound_guard final : public orvo_script_helper {
public:
    // Shows panel 1 ("main.orvo_ui") with the button disabled.
    sound_guard(orvo_host* host, const char* data);

protected:
    // Any event of the button writes the opposite lock state to every channel; the display
    // follows when the lock slots report back.
    void buttonCallback(buttonNotify* notify) override;
    // Lock slots of the destination's channels; the button state is recomputed after each one.
    void revertiveCallback(revertiveNotify* notify) override;
    // Parameters instance, lock_instance, index and return; only return has an answer.
    orvo_string parentCallback(parentNotify* notify) override;
    // No timers are used.
    void timerCallback(int id) override;

private:
    // The code read from the first character of the destination's database-7 text.
    enum class audio_type { none = 0, mono = 1, stereo = 2, surround = 3 };
    // What the button shows.
    enum class shown_state { disabled = 0, unknown = 1, unlocked = 2, locked = 3 };
    // Lock state of one channel slot.
    static constexpr int kUnknown = -1;
    static constexpr int kUnlocked = 0;
    static constexpr int kLocked = 1;
    // How a destination index is split into a device offset and an index within the device.
    static constexpr int kIndexesPerDevice = 4096;

    void applyIndex(const orvo_string& value);
    void registerChannels();
    void evaluate();
    void showState(shown_state state);

    int m_device = 0;
    int m_deviceLock = 0;
    int m_rawIndex = 0;
    orvo_string m_instance;
    orvo_string m_lockInstance;
    int m_lockBase = 0;
    int m_deviceOffset = 0;
    int m_index = 0;
    int m_deviceBase = 0;
    std::map<int, int> m_channelStates;  // lock slot -> kUnknown, kUnlocked or kLocked
    audio_type m_audioType = audio_type::none;
    bool m_isLocked = false;
};
