// orvo_string.h: the platform's 8-bit text type. Every component and the framework hold and pass
// all their texts as orvo_string values: command texts, names, panel and control ids, answers.
// A value type over std::string that never throws for bad input: null texts read as empty,
// out-of-range positions are clamped and texts that are not numbers read as 0.
#pragma once

#include <string>

class orvo_string {
public:
    orvo_string() = default;
    // A null text reads as empty.
    orvo_string(const char* text);  // implicit: texts are passed as literals
    // The first length bytes of text, which may be anything including zero bytes; a null text or a
    // negative length gives an empty string.
    orvo_string(const char* text, int length);
    orvo_string(const std::string& text);  // implicit

    // The number's digits in base 2..36 (lower-case letters; another base reads as 10), left-padded
    // with fill to width. With fill '0' a minus sign goes before the padding ("-005"), otherwise
    // the padding goes before the sign ("  -5").
    explicit orvo_string(int value, char fill = ' ', int width = 0, int base = 10);
    explicit orvo_string(unsigned value, char fill = ' ', int width = 0, int base = 10);

    // A copy with every occurrence of the lowest-numbered marker %1..%9 still in the text replaced
    // by value; an unchanged copy when no marker is left. Markers inside value are left alone, and
    // "%10" is marker %1 followed by "0".
    orvo_string arg(const orvo_string& value) const;
    orvo_string arg(int value) const;  // value in decimal

    orvo_string& operator=(const char* text);  // null reads as empty
    orvo_string& operator=(int value);         // value in decimal
    orvo_string& operator+=(const orvo_string& text);
    orvo_string& operator+=(const char* text);  // null appends nothing
    orvo_string& operator+=(int value);         // appends value in decimal
    orvo_string& operator+=(char c);
    orvo_string& append(const orvo_string& text);  // the same as +=

    int length() const;
    bool isEmpty() const;

    // The first (last) n characters; n is clamped to 0..length().
    orvo_string left(int n) const;
    orvo_string right(int n) const;
    // The characters of [position, position + n) that lie inside the text; a negative n means up to
    // the end. mid(99) and mid(-3, 2) give "".
    orvo_string mid(int position, int n = -1) const;

    // Removes the characters of [position, position + count) that lie inside the text.
    orvo_string& remove(int position, int count);
    // Replaces every occurrence of before, left to right, without looking into inserted text; an
    // empty before changes nothing.
    orvo_string& replace(const orvo_string& before, const orvo_string& after);
    orvo_string& replace(char before, char after);

    // Copies with ASCII letters changed; other bytes stay as they are.
    orvo_string lower() const;
    orvo_string upper() const;
    // A copy without blanks, tabs, CR, LF, FF and VT at either end.
    orvo_string stripWhiteSpace() const;

    // Every text starts and ends with the empty text.
    bool startsWith(const orvo_string& text) const;
    bool endsWith(const orvo_string& text) const;

    // A copy left-padded with fill to width characters; a longer text is not truncated.
    orvo_string justifyRight(int width, char fill = ' ') const;

    // The position of the first occurrence at or after start (clamped to 0), or -1; caseSensitive
    // false compares ASCII letters without case. The empty text is found at start when start is
    // inside the text or at its end.
    int find(const orvo_string& text, int start = 0, bool caseSensitive = true) const;
    int find(char c, int start = 0, bool caseSensitive = true) const;

    // The number the whole text spells: optional blanks, an optional sign, decimal digits, optional
    // blanks. 0 for an empty or non-numeric text ("12ab") and for one outside the int range.
    int toInt() const;
    // The same number as toInt.
    explicit operator int() const { return toInt(); }
    // The first run of decimal digits in the text, negative when a '-' is right before it; 0 when
    // there is none or it lies outside the int range ("ab-12cd3" gives -12).
    int firstInt() const;

    // left := the text before the first separator, right := the text after it, and returns true.
    // Without a separator left := the whole text, right := empty, and returns false. left and right
    // may be this string itself.
    bool split(char separator, orvo_string& left, orvo_string& right) const;

    // Zero-terminated; valid while this string lives and is not changed.
    const char* c_str() const;
    const std::string& str() const;

private:
    std::string m_text;
};

orvo_string operator+(const orvo_string& a, const orvo_string& b);
orvo_string operator+(const orvo_string& a, const char* b);  // null b appends nothing
orvo_string operator+(const char* a, const orvo_string& b);  // null a reads as empty
orvo_string operator+(const orvo_string& a, int b);          // b in decimal
orvo_string operator+(const orvo_string& a, char b);

// Byte-for-byte comparisons; a null text equals the empty string.
bool operator==(const orvo_string& a, const orvo_string& b);
bool operator==(const orvo_string& a, const char* b);
bool operator==(const char* a, const orvo_string& b);
bool operator!=(const orvo_string& a, const orvo_string& b);
bool operator!=(const orvo_string& a, const char* b);
bool operator!=(const char* a, const orvo_string& b);
// True when the text is exactly the decimal form of b: "7" == 7, but "07" != 7 and " 7" != 7.
bool operator==(const orvo_string& a, int b);
bool operator!=(const orvo_string& a, int b);
// Byte order, for sorting and as a map key.
bool operator<(const orvo_string& a, const orvo_string& b);
