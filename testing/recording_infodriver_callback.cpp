#include "testing/recording_infodriver_callback.h"

void recording_infodriver_callback::slotChanged(int device, int index, const std::string& text) {
    calls.push_back("slot " + std::to_string(device) + " " + std::to_string(index) + " [" + text +
                    "]");
}

void recording_infodriver_callback::networkRequest(int fromWorkstation, int device,
                                                   const std::string& text,
                                                   const std::string& replyWindow,
                                                   const std::string& value) {
    calls.push_back("NS " + std::to_string(fromWorkstation) + " " + std::to_string(device) + " [" +
                    text + "] " + replyWindow + " " + value);
}

void recording_infodriver_callback::redundancyChanged(int device, int state) {
    calls.push_back("redundancy " + std::to_string(device) + " " + std::to_string(state));
}

void recording_infodriver_callback::driverConnected(int device) {
    calls.push_back("connected " + std::to_string(device));
}

void recording_infodriver_callback::driverDisconnected(int device) {
    calls.push_back("disconnected " + std::to_string(device));
}
