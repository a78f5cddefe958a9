#include "client/qdCheck.h"

#include <utility>

#include "platform/win32/debug_output.h"

qdCheck::qdCheck(std::string name) : m_name(std::move(name)) {}

qdCheck::~qdCheck() = default;

bool qdCheck::checkDevice(unsigned device) const {
    if (device < 1) {
        reportError("Device Number of out range (less than 1)");
        return true;
    }
    if (device > m_maxDevices) {
        reportError("Device Number of out range (> MAX_DEVICES)");
        return true;
    }
    return false;
}

bool qdCheck::checkIndex(unsigned index) const {
    if (index < 1) {
        reportError("Index Number of out range (less than 1)");
        return true;
    }
    if (index > m_maxSlots) {
        reportError("Index Number of out range (> MAX_SLOTS)");
        return true;
    }
    return false;
}

bool qdCheck::checkString(std::string_view text) const {
    if (text.size() < m_maxStringLength) return false;
    // Built whole: the text is at least as long as the limit, which the server may set to 1000.
    std::string line = "Note: string exceeds maximum: ";
    line += text;
    reportError(line);
    return true;
}

bool qdCheck::checkWorkstation(unsigned workstation) const {
    const int shown = static_cast<int>(workstation);
    if (workstation < 1) {
        reportError("Workstation number invalid (< 1): " + std::to_string(shown));
        return true;
    }
    if (workstation > kMaxWorkstations) {
        reportError("Workstation number invalid (> MAX_WORKSTATIONS): " + std::to_string(shown));
        return true;
    }
    return false;
}

bool qdCheck::checkDatabase(unsigned database, int count) const {
    if (database < static_cast<unsigned>(count)) return false;
    reportError("Invalid database (" + std::to_string(static_cast<int>(database)) +
                ">=" + std::to_string(count) + ")");
    return true;
}

bool qdCheck::checkRange(unsigned first, unsigned last) const {
    const bool firstBad = checkIndex(first);
    const bool lastBad = checkIndex(last);
    if (firstBad || lastBad) return true;
    if (first > last) {
        reportError("Invalid range (start>end)");
        return true;
    }
    return false;
}

void qdCheck::reportError(std::string_view text) const {
    std::string line = m_name;
    line += ": ";
    line += text;
    line += '\n';
    OutputDebugStringA(line.c_str());
}
