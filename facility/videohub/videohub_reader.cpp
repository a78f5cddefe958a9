#include "facility/videohub/videohub_reader.h"

#include <limits>
#include <utility>

#include "protocol/option_values.h"

namespace {

std::string_view withoutLeadingBlanks(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

}  // namespace

std::vector<videohub_block> videohub_reader::read(std::string_view bytes) {
    std::vector<videohub_block> done;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!m_lineTooLong) {
            if (m_partial.size() + piece.size() > kMaxLineBytes) {
                m_lineTooLong = true;
                m_partial.clear();
            } else {
                m_partial.append(piece);
            }
        }
        if (end == std::string_view::npos) break;
        if (m_lineTooLong) {
            // The block it is in cannot be read as the peer meant it.
            m_lineTooLong = false;
            ++m_skipped;
            m_skippingBlock = m_block.has_value() || m_skippingBlock;
            m_block.reset();
            continue;
        }
        std::string line = std::exchange(m_partial, {});
        if (!line.empty() && line.back() == '\r') line.pop_back();
        takeLine(line, done);
    }
    return done;
}

void videohub_reader::takeLine(std::string_view line, std::vector<videohub_block>& done) {
    line = withoutLeadingBlanks(line);
    if (m_skippingBlock) {
        if (line.empty()) m_skippingBlock = false;
        return;
    }
    if (m_block) {
        if (line.empty()) {
            done.push_back(std::move(*m_block));
            m_block.reset();
        } else if (m_block->lines.size() == kMaxBlockLines) {
            ++m_skipped;
            m_block.reset();
            m_skippingBlock = true;
        } else {
            m_block->lines.emplace_back(line);
        }
        return;
    }
    if (line == "ACK" || line == "NAK") {
        done.push_back({std::string(line), {}});
    } else if (line.size() > 1 && line.back() == ':') {
        line.remove_suffix(1);
        m_block = videohub_block{std::string(line), {}};
    }
}

void videohub_reader::reset() {
    m_partial.clear();
    m_lineTooLong = false;
    m_skippingBlock = false;
    m_block.reset();
}

std::optional<int> videohubNumber(std::string_view text) {
    const std::optional<unsigned> number = wholeNumberIn(text, 0, std::numeric_limits<int>::max());
    if (!number) return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<videohub_indexed_line> videohubIndexedLine(std::string_view line) {
    const std::size_t space = line.find(' ');
    const std::optional<int> index = videohubNumber(line.substr(0, space));
    if (!index) return std::nullopt;
    return videohub_indexed_line{
        *index, space == std::string_view::npos ? std::string_view() : line.substr(space + 1)};
}

std::optional<videohub_field_line> videohubFieldLine(std::string_view line) {
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) {
        // "Name:" with nothing after it is a field with an empty value.
        if (line.size() > 1 && line.back() == ':')
            return videohub_field_line{line.substr(0, line.size() - 1), {}};
        return std::nullopt;
    }
    return videohub_field_line{line.substr(0, colon), line.substr(colon + 2)};
}
