// qdCheck.h: the limits that every request and every notification of a comms-server client is
// checked against, and the one error line each failed check writes. qdClient derives from it and
// fills the limits from the server when it attaches; the infodriver and external-control
// libraries share it.
#pragma once

#include <string>
#include <string_view>

class qdCheck {
public:
    // name prefixes every error line ("qdClient").
    explicit qdCheck(std::string name);
    virtual ~qdCheck();

    // Each check returns true when the value is bad, after writing its error line(s); false when
    // good. Numbers compare unsigned, so a negative number is out of range at the top.
    bool checkDevice(unsigned device) const;
    bool checkIndex(unsigned index) const;
    // Bad when the text is not shorter than maxStringLength; the line carries the whole text.
    bool checkString(std::string_view text) const;
    bool checkWorkstation(unsigned workstation) const;
    bool checkDatabase(unsigned database, int count) const;
    // Checks both ends as indexes (both may report), then that first is not above last.
    bool checkRange(unsigned first, unsigned last) const;

    // Writes name + ": " + text + "\n" to the debug output.
    void reportError(std::string_view text) const;

    const std::string& name() const { return m_name; }
    unsigned maxDevices() const { return m_maxDevices; }
    unsigned maxSlots() const { return m_maxSlots; }
    int checkDatabaseCount() const { return m_databaseCount; }
    int maxSources() const { return m_maxSources; }
    unsigned maxStringLength() const { return m_maxStringLength; }

    static constexpr unsigned kMaxWorkstations = 65535;
    // The comms server's MaxString until it says otherwise: every text sent or heard, a slot's
    // included, is shorter than this.
    static constexpr unsigned kDefaultMaxStringLength = 256;

protected:
    std::string m_name;
    unsigned m_maxDevices = 0x7FFFFFFF;
    unsigned m_maxSlots = 0x7FFFFFFF;
    int m_databaseCount = 10;
    int m_maxSources = 0x7FFFFFFF;
    unsigned m_maxStringLength = kDefaultMaxStringLength;
};
