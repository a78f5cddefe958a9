#include "framework/disklog/orvo_disklog.h"

#include <cstdio>
#include <cstdlib>

#include "platform/win32/debug_output.h"
#include "platform/win32/system_time.h"

namespace {

// Kept in every component library that links the log, so `strings` identifies it.
[[gnu::used]] const char kSignature[] =
    "ORVO_SIG,name=orvo_disklog,type=LIB,version=4.5.0.4,date=04/01/20";

std::string logFolder() {
    const char* root = std::getenv("QD_ROOT");
    const char* system = std::getenv("QD_SYSTEM");
    // An empty value counts as unset: "\system\logs" would be a folder at the top of the disk.
    if (root == nullptr || system == nullptr || *root == '\0' || *system == '\0') {
        return "c:\\orvologs";
    }
    return std::string(root) + "\\" + system + "\\logs";
}

template <class... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

}  // namespace

orvo_disklog::orvo_disklog(const char* name, int mode) { open(name, mode); }

orvo_disklog::~orvo_disklog() = default;

void orvo_disklog::open(const char* name, int mode) {
    m_file.close();
    m_path.clear();
    m_writeFailed = false;
    m_name = name != nullptr ? name : "";
    m_mode = mode;
    const std::string folder = logFolder() + "\\" + m_name + "\\";
    SYSTEMTIME local{};
    if (!readLocalTime(&local)) {
        OutputDebugStringA("localtime has failed\n");
        return;
    }
    switch (mode) {
        case kModeSingle:
            m_path = folder + m_name + ".log";
            break;
        case kModeDaily:
            m_path = folder + format("%04d%02d%02d.log", local.wYear, local.wMonth, local.wDay);
            m_period = local.wDay;
            break;
        case kModeHourly:
            m_path = folder + format("%04d%02d%02d-%02d.log", local.wYear, local.wMonth, local.wDay,
                                     local.wHour);
            m_period = local.wHour;
            break;
        default:
            return;
    }
    if (!m_file.open(m_path)) {
        OutputDebugStringA(("orvo_disklog: Can't open log file: " + m_path + "\n").c_str());
    }
}

void orvo_disklog::write(const char* text, const char* e1, const char* e2, const char* e3,
                         const char* e4, const char* e5) {
    SYSTEMTIME local{};
    if (!readLocalTime(&local)) {
        // The line cannot be stamped; say why it is missing rather than drop it unseen.
        OutputDebugStringA("localtime has failed\n");
        return;
    }
    if ((m_mode == kModeDaily && local.wDay != m_period) ||
        (m_mode == kModeHourly && local.wHour != m_period)) {
        const std::string name = m_name;
        open(name.c_str(), m_mode);
    }
    if (!m_file.isOpen()) return;
    m_lineBuffer =
        format("%02d/%02d/%04d %02d:%02d:%02d.%03d ", local.wDay, local.wMonth, local.wYear,
               local.wHour, local.wMinute, local.wSecond, local.wMilliseconds);
    writePiece(m_lineBuffer);
    if (text != nullptr) writePiece(text);
    for (const char* extra : {e1, e2, e3, e4, e5}) {
        if (extra == nullptr) continue;
        writePiece(", ");
        writePiece(extra);
    }
    writePiece("\r\n");
}

void orvo_disklog::writePiece(const std::string& piece) {
    if (m_file.write(piece) || m_writeFailed) return;
    m_writeFailed = true;
    OutputDebugStringA(("orvo_disklog: Can't write log file: " + m_path + "\n").c_str());
}
