#include "testing/recording_remote_drive_callback.h"

void recording_remote_drive_callback::controlConnected(int device) {
    calls.push_back("connected " + std::to_string(device));
}

void recording_remote_drive_callback::controlDisconnected(int device) {
    calls.push_back("disconnected " + std::to_string(device));
}

void recording_remote_drive_callback::driverRevertive(int device, int index, int value,
                                                      const std::string& text) {
    calls.push_back("revertive " + std::to_string(device) + " " + std::to_string(index) + " " +
                    std::to_string(value) + " [" + text + "]");
}

bool recording_remote_drive_callback::commandReceived(int device, int index, int numericText,
                                                      const std::string& text, int workstation) {
    calls.push_back("command " + std::to_string(device) + " " + std::to_string(index) + " " +
                    std::to_string(numericText) + " [" + text + "] " + std::to_string(workstation));
    return swallow;
}

void recording_remote_drive_callback::redundancyChanged(int device, int state) {
    calls.push_back("redundancy " + std::to_string(device) + " " + std::to_string(state));
}
