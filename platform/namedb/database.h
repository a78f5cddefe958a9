// database.h: one name database of one device (port names, areas or audio legs), read from the
// device's files on disk: the device ini "dev_NNN.ini" gives its size and data file, and the data
// file holds its entries under "[Database_<n>]" as "<index>=<name>". The one reader and writer of
// that format: the audio listbox keeps one per (device, database) in databaseMgr and looks all of
// its 65536 indexes up here, and the simulated facility serves its name reads and renames from it.
#pragma once

#include <cstddef>
#include <map>
#include <string_view>
#include <vector>

#include "platform/strings/orvo_string.h"

class database final {
public:
    // Reads the database at once from the files in configDirectory (a Windows-form folder). A
    // missing ini reads as defaults; a data file that cannot be read, or an ini that names an
    // empty file, leaves the database empty and writes one debug line. Host thread only.
    database(unsigned device, unsigned number, const orvo_string& configDirectory);

    // DatabaseSize_<number> of the device ini as GetPrivateProfileInt reads it; 0 when it is
    // missing or negative (above INT_MAX, as a Windows caller keeping an int would see it).
    unsigned size() const { return m_size; }
    // The data file in Windows form; empty when the ini names none.
    const orvo_string& path() const { return m_path; }
    // The number of entries held.
    std::size_t count() const { return m_entries.names.size(); }
    // True when index has an entry of its own (getName gives a default text for the others).
    bool hasName(unsigned index) const { return entryOf(index) != nullptr; }
    // The entry of index; null when it has none. Lives until that entry changes.
    const orvo_string* entryOf(unsigned index) const;

    // The name of index. Index 0, or one without an entry, gives "---" for databases 0 and 1 and
    // "!!!" for the others. Allocates nothing; the reference lives until that entry changes.
    const orvo_string& getName(unsigned index) const;
    // Gives getName for indexes asked in rising order in one pass over the entries, instead of a
    // search for each index, so a walk over every index of a database stays linear. Each index
    // must be above the one before; the database must outlive the reader and not change while it
    // is in use. Allocates nothing.
    class ordered_reader final {
    public:
        explicit ordered_reader(const database& names);
        const orvo_string& getName(unsigned index);

    private:
        const database* m_database;
        std::map<unsigned, orvo_string>::const_iterator m_next;
    };

    // The lowest index whose name is exactly name; 0 when there is none.
    unsigned getIndex(const orvo_string& name) const;
    // Replaces (or adds) the name of index in memory only; index 0 is ignored.
    void updateName(unsigned index, const orvo_string& name);
    // Writes name as key "%04u" of section "Database_<number>" of the data file (or as the key
    // and section the entry was read from, where the file spells them otherwise), in double quotes
    // when reading would otherwise change it (a blank at either end, or quotes around it), and
    // then updates memory. False, with nothing changed, for index 0, without a data file, or when
    // the file cannot be written; false with one debug line for what would not read back the
    // same: an index or database number above INT_MAX, a name with a line end or a zero byte, a
    // line longer than a reader takes (a replaced line keeps its key and blanks before the value),
    // a key whose line in the file is too long for this reader to see its "=", or a file where
    // the ini writer, which matches sections without case, would put the entry in a header this
    // reader does not take for its section ("[database_1]", "  [Database_1]").
    bool writeName(unsigned index, const orvo_string& name);

private:
    const orvo_string& missingName() const;
    void load(const orvo_string& configDirectory);
    void readEntries(std::string_view contents);
    // The section a rename goes to: the wanted one as the file spells it, or "Database_<n>".
    orvo_string writeSection() const;

    unsigned m_device;
    unsigned m_number;
    unsigned m_size = 0;
    orvo_string m_path;
    // The entries by index, and for the indexes up to the size (at most kIndexedEntries) the
    // same entries in an array, so that a look-up of one is no search. A copy points into its
    // own entries.
    struct entry_table {
        static constexpr unsigned kIndexedEntries = 65536;

        entry_table() = default;
        entry_table(const entry_table& other);
        entry_table& operator=(const entry_table& other);
        entry_table(entry_table&&) noexcept = default;
        entry_table& operator=(entry_table&&) noexcept = default;
        // Points the array at the entries, for indexes 1 to size.
        void indexUpTo(unsigned size);

        std::map<unsigned, orvo_string> names;
        std::vector<const orvo_string*> byIndex;
    };
    entry_table m_entries;
    orvo_string m_section;  // the wanted section's name as the file has it
    // The line an entry was read from, where it is not "%04u=<value>": its key as the file spells
    // it, and where its value starts, which a rename keeps.
    struct spelled_line {
        orvo_string key;
        std::size_t valueStart;
    };
    std::map<unsigned, spelled_line> m_spelledLines;
    // Keys of lines in the wanted section whose "=" lies past what this reader reads of them.
    std::vector<orvo_string> m_unreadKeys;
    // A header before the wanted section that the ini writer would take for it; empty for none.
    orvo_string m_shadowingSection;
};
