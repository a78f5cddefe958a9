// orvo_disklog.h: a log file of timestamped lines under the system's log folder
// ("QD_ROOT\QD_SYSTEM\logs", or "c:\orvologs" without both), one file for ever or a new one every
// local day or hour. Components that keep a run log own one. A log that cannot be opened or
// written says so once in the debug output and the component goes on; its lines are dropped until
// a later open succeeds. Single-threaded, on the host's thread.
#pragma once

#include <string>

#include "platform/win32/append_file.h"

class orvo_disklog {
public:
    // How a log's files are named, and when a new one starts.
    static constexpr int kModeSingle = 1;  // "folder\name\name.log", never
    static constexpr int kModeDaily = 2;   // "folder\name\YYYYMMDD.log", each local day
    static constexpr int kModeHourly = 3;  // "folder\name\YYYYMMDD-HH.log", each local hour

    // Opens the log (open).
    orvo_disklog(const char* name, int mode);
    // Closes the file.
    virtual ~orvo_disklog();
    orvo_disklog(const orvo_disklog&) = delete;
    orvo_disklog& operator=(const orvo_disklog&) = delete;

    // Closes any open file and opens the one for name and mode as it is named now in local time,
    // creating it and its folders when missing. A mode other than the three opens nothing.
    void open(const char* name, int mode);

    // Appends one line: the local timestamp "DD/MM/YYYY HH:MM:SS.mmm ", text, ", " and each extra
    // that is not null, and CR LF. Any of them may be null. Starts the new day's or hour's file
    // first when its mode asks for one.
    void write(const char* text, const char* e1 = nullptr, const char* e2 = nullptr,
               const char* e3 = nullptr, const char* e4 = nullptr, const char* e5 = nullptr);

    // The Windows-form path of the file open now; empty when none is.
    const std::string& path() const { return m_path; }
    bool isOpen() const { return m_file.isOpen(); }

private:
    void writePiece(const std::string& piece);

    std::string m_lineBuffer;  // the timestamp of the line being written
    std::string m_name;
    append_file m_file;
    int m_mode = 0;
    std::string m_path;
    int m_period = -1;           // day of month (daily) or hour (hourly) of the open file
    bool m_writeFailed = false;  // reported once for each file opened
};
