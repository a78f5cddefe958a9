#include "facility/history/take_history.h"

#include <sqlite3.h>
#include <unistd.h>  // for access

#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/win32/debug_output.h"
#include "platform/win32/private_profile.h"
#include "platform/win32/system_time.h"

namespace {

constexpr const char kSection[] = "History";
// File time of 1 January 1970, UTC.
constexpr std::int64_t kUnixEpochFileTime = 116444736000000000;
constexpr std::int64_t kDayMs = 86400000;

constexpr const char kColumns[] =
    "id, time_ms, workstation, panel, device, destination, source_before, source_after, "
    "confirmed";
// The table as SQLite keeps its text: a file whose table reads otherwise (a column typed or
// keyed differently) is not ours, though its columns have our names.
constexpr const char kTable[] =
    "CREATE TABLE takes ("
    " id INTEGER PRIMARY KEY, time_ms INTEGER NOT NULL, workstation INTEGER NOT NULL,"
    " panel TEXT NOT NULL, device INTEGER NOT NULL, destination INTEGER NOT NULL,"
    " source_before INTEGER NOT NULL, source_after INTEGER NOT NULL,"
    " confirmed INTEGER NOT NULL)";
constexpr const char kIndex[] = "CREATE INDEX IF NOT EXISTS takes_by_time ON takes (time_ms)";

std::int64_t nowMs() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    std::int64_t fileTime = 0;
    SystemTimeToFileTime(&now, &fileTime);
    return (fileTime - kUnixEpochFileTime) / 10000;
}

// A prepared statement, finalized when it goes.
class statement final {
public:
    statement(sqlite3* db, const std::string& text) {
        m_prepared = sqlite3_prepare_v2(db, text.c_str(), -1, &m_statement, nullptr);
        m_code = m_prepared;
    }
    ~statement() { sqlite3_finalize(m_statement); }
    statement(const statement&) = delete;
    statement& operator=(const statement&) = delete;

    // Prepared; code() is the last step's result.
    bool ok() const { return m_prepared == SQLITE_OK; }
    int code() const { return m_code; }
    sqlite3_stmt* get() const { return m_statement; }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(m_statement, index, value); }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return m_code = sqlite3_step(m_statement); }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_prepared = SQLITE_OK;
    int m_code = SQLITE_OK;
};

// A file SQLite reads as something other than our history, or one whose header forbids
// writing it though we may: moving it aside loses nothing we could keep. A lock held too long,
// a disk that fails, or a file we may not write is no reason to.
bool isSpoilt(int code, const std::filesystem::path& file) {
    const int primary = code & 0xff;
    if (primary == SQLITE_READONLY) return access(file.c_str(), W_OK) == 0;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR ||
           primary == SQLITE_SCHEMA || primary == SQLITE_MISMATCH;
}

struct open_failure {
    std::string why;
    bool spoilt = false;
};

std::string describe(sqlite3* db, int code) {
    return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
}

// Opens file and checks that it holds a take history (making its table when create); the
// database, or why not. Closed with sqlite3_close_v2, which waits for the statements still
// alive in this scope.
sqlite3* openChecked(const std::filesystem::path& file, bool create, open_failure& failure) {
    sqlite3* db = nullptr;
    const int flags = create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    int code = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    const auto fail = [&](int failed) {
        failure.why = describe(db, failed);
        failure.spoilt = isSpoilt(failed, file);
        sqlite3_close_v2(db);
        return nullptr;
    };
    if (code != SQLITE_OK) return fail(code);
    sqlite3_busy_timeout(db, take_history::kBusyWaitMs);
    if (create) {
        // Readers never wait for the writer, and a take costs no sync of the disk.
        code = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr,
                            nullptr, nullptr);
        if (code != SQLITE_OK) return fail(code);
    }
    {
        statement check(db, "PRAGMA quick_check");
        if (!check.ok()) return fail(check.code());
        if (check.step() != SQLITE_ROW) return fail(check.code());
        const auto* verdict = sqlite3_column_text(check.get(), 0);
        if (verdict == nullptr || std::strcmp(reinterpret_cast<const char*>(verdict), "ok") != 0) {
            failure.why = "the database is damaged";
            failure.spoilt = true;
            sqlite3_close_v2(db);
            return nullptr;
        }
    }
    const auto tableText = [&]() -> std::optional<std::string> {
        statement table(db,
                        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'takes'");
        if (!table.ok() || table.step() != SQLITE_ROW) return std::nullopt;
        const auto* text = sqlite3_column_text(table.get(), 0);
        return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
    };
    std::optional<std::string> table = tableText();
    if (!table && create) {
        code = sqlite3_exec(db, kTable, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) return fail(code);
        table = tableText();
    }
    if (table != std::string(kTable)) {
        failure.why =
            table ? "its table of takes is of another shape" : "it holds no table of takes";
        failure.spoilt = true;
        sqlite3_close_v2(db);
        return nullptr;
    }
    if (create) {
        code = sqlite3_exec(db, kIndex, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) return fail(code);
    }
    return db;
}

// FILE.corrupt-N, the first N from 1 that is free, for the file and its journal files.
std::filesystem::path moveAside(const std::filesystem::path& file) {
    std::error_code error;
    for (int n = 1;; ++n) {
        std::filesystem::path aside = file;
        aside += ".corrupt-" + std::to_string(n);
        if (std::filesystem::exists(aside, error)) continue;
        std::filesystem::rename(file, aside, error);
        for (const char* journal : {"-wal", "-shm"}) {
            std::filesystem::path from = file;
            from += journal;
            std::filesystem::path to = aside;
            to += journal;
            if (std::filesystem::exists(from, error)) std::filesystem::rename(from, to, error);
        }
        return aside;
    }
}

bool isWhole(sqlite3_stmt* row, int column) {
    return sqlite3_column_type(row, column) == SQLITE_INTEGER;
}

// The take a row holds; nullopt for a row of the wrong types or out of range.
std::optional<take_record> readRow(sqlite3_stmt* row) {
    for (int column = 0; column < 9; ++column) {
        if (column != 3 && !isWhole(row, column)) return std::nullopt;
    }
    if (sqlite3_column_type(row, 3) != SQLITE_TEXT) return std::nullopt;
    const auto number = [&](int column, std::int64_t low, std::int64_t high) {
        const std::int64_t value = sqlite3_column_int64(row, column);
        return value >= low && value <= high ? std::optional<int>(static_cast<int>(value))
                                             : std::nullopt;
    };
    take_record take;
    take.id = sqlite3_column_int64(row, 0);
    take.timeMs = sqlite3_column_int64(row, 1);
    const std::optional<int> workstation = number(2, 0, 65535);
    const std::optional<int> device = number(4, 0, 0x7FFFFFFF);
    const std::optional<int> destination = number(5, 1, take_history::kMaxNumber);
    const std::optional<int> before = number(6, 0, take_history::kMaxNumber);
    const std::optional<int> after = number(7, 0, take_history::kMaxNumber);
    const std::optional<int> confirmed = number(8, 0, 1);
    const int panelBytes = sqlite3_column_bytes(row, 3);
    if (take.id < 1 || take.timeMs < 0 || !workstation || !device || !destination || !before ||
        !after || !confirmed || panelBytes < 0 ||
        static_cast<std::size_t>(panelBytes) > take_history::kMaxPanelBytes) {
        return std::nullopt;
    }
    const auto* panel = static_cast<const char*>(sqlite3_column_blob(row, 3));
    take.panel.assign(panel == nullptr ? "" : panel, static_cast<std::size_t>(panelBytes));
    if (take.panel.find('\0') != std::string::npos) return std::nullopt;
    take.workstation = *workstation;
    take.device = *device;
    take.destination = *destination;
    take.sourceBefore = *before;
    take.sourceAfter = *after;
    take.confirmed = *confirmed == 1;
    return take;
}

int readSetting(const std::filesystem::path& file, const char* key, int fallback) {
    char value[64] = {};
    GetPrivateProfileString(kSection, key, "", value, sizeof value, file.c_str());
    const std::string_view text(value);
    if (text.empty()) return fallback;
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number < 0) {
        debugLine("take_history: " + std::string(key) + " in [History] of " + file.string() +
                  " is no number from 0 up: " + std::string(text) + "; " +
                  std::to_string(fallback) + " it is");
        return fallback;
    }
    return number;
}

}  // namespace

history_bound readHistoryBound(const std::filesystem::path& systemFolder) {
    const std::filesystem::path file =
        systemFolder / "config" / "config" / "system" / "orvo_system.ini";
    history_bound bound;
    bound.maxRecords = readSetting(file, "MaxRecords", history_bound::kDefaultMaxRecords);
    bound.maxAgeDays = readSetting(file, "MaxAgeDays", history_bound::kDefaultMaxAgeDays);
    return bound;
}

std::filesystem::path takeHistoryFile(const std::filesystem::path& systemFolder) {
    return systemFolder / "data" / "take_history.sqlite";
}

std::unique_ptr<take_history> keepTakeHistory(const std::filesystem::path& systemFolder,
                                              std::string_view program) {
    result<std::unique_ptr<take_history>> opened =
        take_history::openToRecord(takeHistoryFile(systemFolder), readHistoryBound(systemFolder));
    if (!opened.ok()) {
        std::cerr << program << ": " << opened.error() << "; takes are not recorded\n";
        return nullptr;
    }
    std::unique_ptr<take_history> history = std::move(opened).value();
    if (!history->movedAside().empty())
        std::cerr << program << ": " << history->movedAside() << '\n';
    return history;
}

result<std::unique_ptr<take_history>> take_history::openToRecord(const std::filesystem::path& file,
                                                                 history_bound bound) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return failed{"cannot make the folder " + file.parent_path().string() + ": " +
                      error.message()};
    }
    open_failure failure;
    sqlite3* db = openChecked(file, true, failure);
    std::string movedAside;
    if (db == nullptr && failure.spoilt) {
        const std::filesystem::path aside = moveAside(file);
        movedAside = "the take history " + file.string() + " could not be read (" + failure.why +
                     "): moved aside to " + aside.string() + "; a new one is begun";
        debugLine("take_history: " + movedAside);
        db = openChecked(file, true, failure);
    }
    if (db == nullptr) {
        return failed{"cannot keep the take history in " + file.string() + ": " + failure.why};
    }
    std::unique_ptr<take_history> history(new take_history(file, db, bound, true));
    history->m_movedAside = std::move(movedAside);
    history->applyBound();
    return history;
}

result<std::unique_ptr<take_history>> take_history::openToRead(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return failed{"no take history at " + file.string()};
    }
    open_failure failure;
    sqlite3* db = openChecked(file, false, failure);
    if (db == nullptr) {
        return failed{"the take history " + file.string() + " cannot be read: " + failure.why};
    }
    return std::unique_ptr<take_history>(new take_history(file, db, {}, false));
}

take_history::take_history(std::filesystem::path file, sqlite3* db, history_bound bound,
                           bool writable)
    : m_file(std::move(file)), m_db(db), m_bound(bound), m_writable(writable) {}

take_history::~take_history() { sqlite3_close_v2(m_db); }

std::optional<take_record> take_history::append(take_record take) {
    if (!m_writable) return std::nullopt;
    take.timeMs = nowMs();
    statement insert(m_db,
                     "INSERT INTO takes (time_ms, workstation, panel, device, destination, "
                     "source_before, source_after, confirmed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                     "?8)");
    insert.bind(1, take.timeMs);
    insert.bind(2, take.workstation);
    insert.bind(3, take.panel);
    insert.bind(4, take.device);
    insert.bind(5, take.destination);
    insert.bind(6, take.sourceBefore);
    insert.bind(7, take.sourceAfter);
    insert.bind(8, take.confirmed ? 1 : 0);
    if (!insert.ok() || insert.step() != SQLITE_DONE) {
        debugLine("take_history: cannot record a take in " + m_file.string() + ": " +
                  sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    take.id = sqlite3_last_insert_rowid(m_db);
    applyBound();
    return take;
}

std::optional<take_record> take_history::confirm(int device, int destination, int source) {
    if (!m_writable) return std::nullopt;
    statement find(m_db, std::string("SELECT ") + kColumns +
                             " FROM takes WHERE device = ?1 AND destination = ?2 AND "
                             "confirmed = 0 ORDER BY id DESC LIMIT 1");
    find.bind(1, device);
    find.bind(2, destination);
    if (!find.ok() || find.step() != SQLITE_ROW) return std::nullopt;
    std::optional<take_record> take = readRow(find.get());
    if (!take || take->sourceAfter != source) return std::nullopt;
    statement update(m_db, "UPDATE takes SET confirmed = 1 WHERE id = ?1");
    update.bind(1, take->id);
    if (!update.ok() || update.step() != SQLITE_DONE) {
        debugLine("take_history: cannot confirm take " + std::to_string(take->id) + " in " +
                  m_file.string() + ": " + sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    take->confirmed = true;
    return take;
}

std::vector<take_record> take_history::records(const take_query& query) const {
    std::string text = std::string("SELECT ") + kColumns + " FROM takes WHERE id > ?1";
    if (query.device) text += " AND device = ?2";
    if (query.destination) text += " AND destination = ?3";
    text += " ORDER BY id DESC";
    if (query.limit > 0) text += " LIMIT ?4";
    statement select(m_db, text);
    select.bind(1, query.afterId);
    if (query.device) select.bind(2, *query.device);
    if (query.destination) select.bind(3, *query.destination);
    if (query.limit > 0) select.bind(4, query.limit);
    std::vector<take_record> takes;
    int leftOut = 0;
    while (select.ok() && select.step() == SQLITE_ROW) {
        if (std::optional<take_record> take = readRow(select.get())) {
            takes.push_back(std::move(*take));
        } else {
            ++leftOut;
        }
    }
    if (!select.ok() || select.code() != SQLITE_DONE) {
        debugLine("take_history: cannot read " + m_file.string() + ": " + sqlite3_errmsg(m_db));
    }
    if (leftOut > 0) {
        debugLine("take_history: " + std::to_string(leftOut) + " rows of " + m_file.string() +
                  " hold no take; left out");
    }
    return takes;
}

std::int64_t take_history::newestId() const {
    statement select(m_db, "SELECT MAX(id) FROM takes");
    if (!select.ok() || select.step() != SQLITE_ROW) return 0;
    return sqlite3_column_int64(select.get(), 0);
}

void take_history::applyBound() {
    if (m_bound.maxRecords > 0) {
        statement drop(m_db,
                       "DELETE FROM takes WHERE id <= (SELECT id FROM takes ORDER BY id DESC "
                       "LIMIT 1 OFFSET ?1)");
        drop.bind(1, m_bound.maxRecords);
        if (!drop.ok() || drop.step() != SQLITE_DONE) {
            debugLine("take_history: cannot bound " + m_file.string() + ": " +
                      sqlite3_errmsg(m_db));
        }
    }
    if (m_bound.maxAgeDays > 0) {
        statement drop(m_db, "DELETE FROM takes WHERE time_ms < ?1");
        drop.bind(1, nowMs() - m_bound.maxAgeDays * kDayMs);
        if (!drop.ok() || drop.step() != SQLITE_DONE) {
            debugLine("take_history: cannot bound " + m_file.string() + ": " +
                      sqlite3_errmsg(m_db));
        }
    }
}
