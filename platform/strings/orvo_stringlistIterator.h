// orvo_stringlistIterator.h: walks the entries of an orvo_stringlist in order, so that callers can
// use range-for and the standard algorithms over a list. A const forward iterator; it is valid
// while the list lives and is not changed.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/strings/orvo_string.h"

class orvo_stringlistIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = orvo_string;
    using difference_type = std::ptrdiff_t;
    using pointer = const orvo_string*;
    using reference = const orvo_string&;

    orvo_stringlistIterator() = default;

    // The entry under the iterator; only for an iterator before end.
    const orvo_string& operator*() const { return *m_position; }
    const orvo_string* operator->() const { return &*m_position; }

    orvo_stringlistIterator& operator++() {
        ++m_position;
        return *this;
    }
    orvo_stringlistIterator operator++(int) {
        orvo_stringlistIterator before = *this;
        ++m_position;
        return before;
    }

    // Only iterators of the same list compare.
    bool operator==(const orvo_stringlistIterator& other) const {
        return m_position == other.m_position;
    }
    bool operator!=(const orvo_stringlistIterator& other) const { return !(*this == other); }

private:
    friend class orvo_stringlist;  // the only maker, in begin and end
    explicit orvo_stringlistIterator(std::vector<orvo_string>::const_iterator position)
        : m_position(position) {}

    std::vector<orvo_string>::const_iterator m_position;
};
