#include "testing/recording_client_callback.h"

#include <utility>

void recording_client_callback::connected() { calls.push_back("connected"); }

void recording_client_callback::disconnected() { calls.push_back("disconnected"); }

void recording_client_callback::infoRevertive(int device, int index, const std::string& text) {
    calls.push_back("IR " + std::to_string(device) + " " + std::to_string(index) + " [" + text +
                    "]");
}

void recording_client_callback::routerRevertive(int device, int index, int value) {
    calls.push_back("RR " + std::to_string(device) + " " + std::to_string(index) + " " +
                    std::to_string(value));
}

void recording_client_callback::stateRevertive(int device, int index, bool state) {
    calls.push_back("GR " + std::to_string(device) + " " + std::to_string(index) + " " +
                    (state ? "on" : "off"));
}

void recording_client_callback::databaseChanged(int device, int index, int database) {
    calls.push_back("DC " + std::to_string(device) + " " + std::to_string(index) + " " +
                    std::to_string(database));
}

void recording_client_callback::networkEvent(int workstation, int device, int kind) {
    calls.push_back("event " + std::to_string(workstation) + " " + std::to_string(device) + " " +
                    std::to_string(kind));
}

void recording_client_callback::networkString(int workstation, int device, const std::string& text,
                                              int value) {
    calls.push_back("NS " + std::to_string(workstation) + " " + std::to_string(device) + " [" +
                    text + "] " + std::to_string(value));
}

void recording_client_callback::serverNotify(WPARAM wParam, LPARAM lParam) {
    calls.push_back("notify " + std::to_string(wParam) + " " + std::to_string(lParam));
}

void recording_client_callback::serverText(const std::string& text) {
    calls.push_back("text [" + text + "]");
}

std::vector<std::string> recording_client_callback::take() { return std::exchange(calls, {}); }
