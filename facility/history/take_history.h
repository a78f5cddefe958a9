// take_history.h: the record of who routed what. One row per take a facility applied or sent to
// a device's owner: when, the workstation and panel that asked, the router and destination, the
// source before and after, and whether the device confirmed it. It is an SQLite database,
// "take_history.sqlite" in the data folder of the system folder ({config}/{system}/data, made
// when missing), beside the devices' state file; the process that owns the devices records
// (orvo-host with its own facility, orvo-facility for a shared one), and the page and
// orvo-client read it. The bound on its rows is the configuration's (readHistoryBound).
//
// The file is outside input: another process writes it, and a disk or a person can spoil it.
// Opening it to record, a file that is not a readable take history is moved aside (one debug
// line, and movedAside says so for the program to print) and a new one begun; opening it to
// read, such a file is refused. A row that does not hold a take (a value of the wrong type or out
// of range) is left out of what is read, with one debug line for the read.
//
// Single-threaded: one thread calls an object; several processes may use one file at once
// (SQLite's locks, write-ahead log, a wait of kBusyWaitMs for a lock).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/result.h"

struct sqlite3;

struct take_record {
    std::int64_t id = 0;      // from 1, in the order the takes were made
    std::int64_t timeMs = 0;  // UTC, milliseconds since 1970
    int workstation = 0;      // 0 when none was named
    std::string panel;        // the panel's file name without its extension; may be empty
    int device = 0;
    int destination = 0;
    int sourceBefore = 0;  // 0: nothing routed
    int sourceAfter = 0;
    // The device carried sourceAfter on destination after the take: at once for a device held in
    // this process, when its owner's report of that route came for a device held elsewhere.
    bool confirmed = false;
};

// How many takes the history keeps, and for how long: section [History] of the system's
// orvo_system.ini ({config}/{system}/config/config/system/orvo_system.ini, where the
// workstation number is read too), keys MaxRecords and MaxAgeDays. 0 turns a bound off; a
// missing key, or a value that is no number from 0 up, gives the default.
struct history_bound {
    static constexpr int kDefaultMaxRecords = 10000;
    static constexpr int kDefaultMaxAgeDays = 90;
    int maxRecords = kDefaultMaxRecords;
    int maxAgeDays = kDefaultMaxAgeDays;
};
history_bound readHistoryBound(const std::filesystem::path& systemFolder);

// {systemFolder}/data/take_history.sqlite.
std::filesystem::path takeHistoryFile(const std::filesystem::path& systemFolder);

class take_history;
// The history of systemFolder opened to record with its configuration's bound, as orvo-host and
// orvo-facility keep it. What went wrong goes to standard error as "PROGRAM: ...": a spoilt file
// moved aside, or no history kept at all (null; the program goes on without).
std::unique_ptr<take_history> keepTakeHistory(const std::filesystem::path& systemFolder,
                                              std::string_view program);

// Which takes records() gives, newest first.
struct take_query {
    std::optional<int> device;
    std::optional<int> destination;
    std::int64_t afterId = 0;  // only takes after this one
    int limit = 0;             // at most this many; 0 for all
};

class take_history final {
public:
    // The largest panel name and values a row may hold to be read.
    static constexpr std::size_t kMaxPanelBytes = 256;
    static constexpr int kMaxNumber = 65536;
    static constexpr int kBusyWaitMs = 2000;

    // Opens file to record takes, bounded by bound: makes the file and its folder when missing;
    // moves a file that is not a readable take history aside (to FILE.corrupt-N) and begins
    // anew. Fails, saying why, when no file can be made there.
    static result<std::unique_ptr<take_history>> openToRecord(const std::filesystem::path& file,
                                                              history_bound bound);
    // Opens an existing file to read only; fails, saying why, when it is missing or is not a
    // readable take history (it is left as it is).
    static result<std::unique_ptr<take_history>> openToRead(const std::filesystem::path& file);
    ~take_history();
    take_history(const take_history&) = delete;
    take_history& operator=(const take_history&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    // What happened to a file found spoilt at openToRecord, for the program's standard error;
    // empty when none was.
    const std::string& movedAside() const { return m_movedAside; }

    // Adds a take made now (GetSystemTime, which tests set), then drops what the bound no longer
    // keeps. The record with its id and time; nullopt, with one debug line, when it could not be
    // written (a store opened to read writes nothing).
    std::optional<take_record> append(take_record take);
    // The device reported destination carrying source: the newest take of that destination not
    // yet confirmed becomes confirmed when it asked for source. The record so changed, if any.
    std::optional<take_record> confirm(int device, int destination, int source);
    // The takes query asks for, newest first; rows that hold no take are left out.
    std::vector<take_record> records(const take_query& query) const;
    // The id of the newest take; 0 when there is none.
    std::int64_t newestId() const;

private:
    take_history(std::filesystem::path file, sqlite3* db, history_bound bound, bool writable);
    void applyBound();

    const std::filesystem::path m_file;
    sqlite3* m_db;
    const history_bound m_bound;
    const bool m_writable;
    std::string m_movedAside;
};
