#include "framework/datetime/orvo_dateTime.h"

namespace {

// Kept in every component library that links the helper, so `strings` identifies it.
[[gnu::used]] const char kSignature[] =
    "ORVO_SIG,name=orvo_dateTime,type=LIB,version=1.0.9.0,date=22/02/2018";

}  // namespace

orvo_dateTime::orvo_dateTime() = default;

orvo_dateTime::orvo_dateTime(const SYSTEMTIME& utc) {
    int64_t converted = 0;
    if (SystemTimeToFileTime(&utc, &converted) && converted != 0) {
        m_time = converted;
        m_valid = true;
    }
}

orvo_dateTime::~orvo_dateTime() = default;

orvo_dateTime orvo_dateTime::now() {
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    return orvo_dateTime(utc);
}

int orvo_dateTime::msecsSince(const orvo_dateTime& other) const {
    // Wraps rather than overflows: the difference is taken on unsigned 64 bits first.
    const auto difference =
        static_cast<int64_t>(static_cast<uint64_t>(m_time) - static_cast<uint64_t>(other.m_time));
    return static_cast<int>(difference / 10000);
}
