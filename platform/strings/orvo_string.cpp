#include "platform/strings/orvo_string.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace {

constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string numberText(bool negative, unsigned magnitude, char fill, int width, int base) {
    if (base < 2 || base > 36) base = 10;
    const auto radix = static_cast<unsigned>(base);
    // Written from the end of a buffer long enough for 32 binary digits.
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* first = end;
    do {
        *--first = kDigits[magnitude % radix];
        magnitude /= radix;
    } while (magnitude != 0);
    const std::string_view digits(first, static_cast<std::size_t>(end - first));

    const std::size_t used = digits.size() + (negative ? 1 : 0);
    const std::size_t padding = width > 0 && static_cast<std::size_t>(width) > used
                                    ? static_cast<std::size_t>(width) - used
                                    : 0;
    std::string text;
    text.reserve(used + padding);
    // Zeros belong to the number, so the sign stays in front of them.
    if (fill == '0') {
        if (negative) text += '-';
        text.append(padding, '0');
    } else {
        text.append(padding, fill);
        if (negative) text += '-';
    }
    text += digits;
    return text;
}

std::string decimal(int value) { return std::to_string(value); }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The int that [first, last) spells exactly (an optional '-' and digits), 0 when it does not fit.
int parseInt(const char* first, const char* last) {
    int value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last ? value : 0;
}

// Clamps the window [position, position + count) to a text of size characters; a negative count
// reaches to the end.
void clampWindow(std::size_t size, int position, int count, std::size_t& first, std::size_t& n) {
    const long long textSize = static_cast<long long>(size);
    long long begin = position;
    long long end = count < 0 ? textSize : begin + count;
    begin = std::clamp(begin, 0LL, textSize);
    end = std::clamp(end, begin, textSize);
    first = static_cast<std::size_t>(begin);
    n = static_cast<std::size_t>(end - begin);
}

}  // namespace

orvo_string::orvo_string(const char* text) : m_text(text == nullptr ? "" : text) {}

orvo_string::orvo_string(const char* text, int length) {
    if (text != nullptr && length > 0) m_text.assign(text, static_cast<std::size_t>(length));
}

orvo_string::orvo_string(const std::string& text) : m_text(text) {}

orvo_string::orvo_string(int value, char fill, int width, int base)
    // Negated as unsigned, so that the lowest int keeps its magnitude.
    : m_text(numberText(
          value < 0, value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value),
          fill, width, base)) {}

orvo_string::orvo_string(unsigned value, char fill, int width, int base)
    : m_text(numberText(false, value, fill, width, base)) {}

orvo_string orvo_string::arg(const orvo_string& value) const {
    const std::string& text = m_text;
    char lowest = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const char digit = text[i + 1];
        if (text[i] == '%' && digit >= '1' && digit <= '9' && (lowest == 0 || digit < lowest)) {
            lowest = digit;
        }
    }
    if (lowest == 0) return *this;

    // One pass over the original text, so markers that value brings in stay as they are.
    orvo_string result;
    result.m_text.reserve(text.size() + value.m_text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == lowest) {
            result.m_text += value.m_text;
            ++i;
        } else {
            result.m_text += text[i];
        }
    }
    return result;
}

orvo_string orvo_string::arg(int value) const { return arg(orvo_string(decimal(value))); }

orvo_string& orvo_string::operator=(const char* text) {
    m_text = text == nullptr ? "" : text;
    return *this;
}

orvo_string& orvo_string::operator=(int value) {
    m_text = decimal(value);
    return *this;
}

orvo_string& orvo_string::operator+=(const orvo_string& text) {
    m_text += text.m_text;
    return *this;
}

orvo_string& orvo_string::operator+=(const char* text) {
    if (text != nullptr) m_text += text;
    return *this;
}

orvo_string& orvo_string::operator+=(int value) {
    m_text += decimal(value);
    return *this;
}

orvo_string& orvo_string::operator+=(char c) {
    m_text += c;
    return *this;
}

orvo_string& orvo_string::append(const orvo_string& text) { return *this += text; }

int orvo_string::length() const { return static_cast<int>(m_text.size()); }

bool orvo_string::isEmpty() const { return m_text.empty(); }

orvo_string orvo_string::left(int n) const { return mid(0, std::max(n, 0)); }

orvo_string orvo_string::right(int n) const {
    const int count = std::clamp(n, 0, length());
    return mid(length() - count, count);
}

orvo_string orvo_string::mid(int position, int n) const {
    std::size_t first = 0;
    std::size_t count = 0;
    clampWindow(m_text.size(), position, n, first, count);
    return orvo_string(m_text.substr(first, count));
}

orvo_string& orvo_string::remove(int position, int count) {
    if (count <= 0) return *this;
    std::size_t first = 0;
    std::size_t n = 0;
    clampWindow(m_text.size(), position, count, first, n);
    m_text.erase(first, n);
    return *this;
}

orvo_string& orvo_string::replace(const orvo_string& before, const orvo_string& after) {
    if (before.isEmpty()) return *this;
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = m_text.find(before.m_text); at != std::string::npos;
         at = m_text.find(before.m_text, from)) {
        result.append(m_text, from, at - from);
        result += after.m_text;
        from = at + before.m_text.size();
    }
    result.append(m_text, from, std::string::npos);
    m_text = std::move(result);
    return *this;
}

orvo_string& orvo_string::replace(char before, char after) {
    std::replace(m_text.begin(), m_text.end(), before, after);
    return *this;
}

orvo_string orvo_string::lower() const {
    orvo_string result(*this);
    std::transform(m_text.begin(), m_text.end(), result.m_text.begin(), lowerAscii);
    return result;
}

orvo_string orvo_string::upper() const {
    orvo_string result(*this);
    std::transform(m_text.begin(), m_text.end(), result.m_text.begin(), upperAscii);
    return result;
}

orvo_string orvo_string::stripWhiteSpace() const {
    const std::size_t first = m_text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) return orvo_string();
    const std::size_t last = m_text.find_last_not_of(kWhiteSpace);
    return orvo_string(m_text.substr(first, last - first + 1));
}

bool orvo_string::startsWith(const orvo_string& text) const {
    return m_text.starts_with(text.m_text);
}

bool orvo_string::endsWith(const orvo_string& text) const { return m_text.ends_with(text.m_text); }

orvo_string orvo_string::justifyRight(int width, char fill) const {
    if (width <= length()) return *this;
    orvo_string result;
    result.m_text.reserve(static_cast<std::size_t>(width));
    result.m_text.append(static_cast<std::size_t>(width - length()), fill);
    result.m_text += m_text;
    return result;
}

int orvo_string::find(const orvo_string& text, int start, bool caseSensitive) const {
    const std::size_t from = static_cast<std::size_t>(std::max(start, 0));
    if (from > m_text.size()) return -1;
    const std::string& needle = text.m_text;
    if (needle.size() > m_text.size() - from) return -1;
    if (caseSensitive) {
        const std::size_t at = m_text.find(needle, from);
        return at == std::string::npos ? -1 : static_cast<int>(at);
    }
    const auto equalFolded = [](char a, char b) { return lowerAscii(a) == lowerAscii(b); };
    const auto at = std::search(m_text.begin() + static_cast<std::ptrdiff_t>(from), m_text.end(),
                                needle.begin(), needle.end(), equalFolded);
    return at == m_text.end() && !needle.empty() ? -1 : static_cast<int>(at - m_text.begin());
}

int orvo_string::find(char c, int start, bool caseSensitive) const {
    return find(orvo_string(&c, 1), start, caseSensitive);
}

int orvo_string::toInt() const {
    const std::size_t first = m_text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos) return 0;
    const std::size_t last = m_text.find_last_not_of(kWhiteSpace) + 1;
    const char* begin = m_text.data() + first;
    const char* end = m_text.data() + last;
    // from_chars takes a '-' but no '+'; the digits after the sign are checked here so that
    // "+-5" and "-+5" stay non-numeric.
    const char* digits = begin;
    if (*digits == '+') {
        begin = ++digits;
    } else if (*digits == '-') {
        ++digits;
    }
    if (digits == end || !std::all_of(digits, end, isDigit)) return 0;
    return parseInt(begin, end);
}

int orvo_string::firstInt() const {
    const auto digit = std::find_if(m_text.begin(), m_text.end(), isDigit);
    if (digit == m_text.end()) return 0;
    const auto runEnd = std::find_if_not(digit, m_text.end(), isDigit);
    const auto runStart = digit != m_text.begin() && *(digit - 1) == '-' ? digit - 1 : digit;
    return parseInt(m_text.data() + (runStart - m_text.begin()),
                    m_text.data() + (runEnd - m_text.begin()));
}

bool orvo_string::split(char separator, orvo_string& left, orvo_string& right) const {
    const std::string text = m_text;  // a copy: left or right may be this string
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) {
        left.m_text = text;
        right.m_text.clear();
        return false;
    }
    left.m_text = text.substr(0, at);
    right.m_text = text.substr(at + 1);
    return true;
}

const char* orvo_string::c_str() const { return m_text.c_str(); }

const std::string& orvo_string::str() const { return m_text; }

orvo_string operator+(const orvo_string& a, const orvo_string& b) {
    orvo_string result(a);
    result += b;
    return result;
}

orvo_string operator+(const orvo_string& a, const char* b) {
    orvo_string result(a);
    result += b;
    return result;
}

orvo_string operator+(const char* a, const orvo_string& b) {
    orvo_string result(a);
    result += b;
    return result;
}

orvo_string operator+(const orvo_string& a, int b) {
    orvo_string result(a);
    result += b;
    return result;
}

orvo_string operator+(const orvo_string& a, char b) {
    orvo_string result(a);
    result += b;
    return result;
}

bool operator==(const orvo_string& a, const orvo_string& b) { return a.str() == b.str(); }

bool operator==(const orvo_string& a, const char* b) {
    return a.str() == std::string_view(b == nullptr ? "" : b);
}

bool operator==(const char* a, const orvo_string& b) { return b == a; }

bool operator!=(const orvo_string& a, const orvo_string& b) { return !(a == b); }

bool operator!=(const orvo_string& a, const char* b) { return !(a == b); }

bool operator!=(const char* a, const orvo_string& b) { return !(b == a); }

bool operator==(const orvo_string& a, int b) { return a.str() == decimal(b); }

bool operator!=(const orvo_string& a, int b) { return !(a == b); }

bool operator<(const orvo_string& a, const orvo_string& b) { return a.str() < b.str(); }
