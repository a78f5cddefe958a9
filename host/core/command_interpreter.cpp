#include "host/core/command_interpreter.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/win32/debug_output.h"

namespace {

// The smallest block handed out, so that a kept block fits most of the names that follow.
constexpr size_t kSmallestBlock = 64;
// Released blocks kept at most; a component holds only a few answers at a time.
constexpr size_t kSpareBlocks = 8;

}  // namespace

command_interpreter::~command_interpreter() = default;

intptr_t command_interpreter::execute(const char* text, int code) {
    if (code == kExecuteRelease) {
        release(text);
        return 0;
    }
    if (code != kExecutePerform || text == nullptr) return 0;

    const std::string_view commandText(text);
    // A throw must not cross back into the component, which calls through the C ABI.
    try {
        return performText(commandText);
    } catch (const std::exception& error) {
        OutputDebugStringA(("command_interpreter::execute \"" + std::string(commandText) +
                            "\" threw: " + error.what() + "\n")
                               .c_str());
    } catch (...) {
        OutputDebugStringA(("command_interpreter::execute \"" + std::string(commandText) +
                            "\" threw something other than a std::exception\n")
                               .c_str());
    }
    return 0;
}

intptr_t command_interpreter::performText(std::string_view commandText) {
    received(commandText);
    const std::optional<host_command> command = parseHostCommand(commandText);
    if (!command) {
        OutputDebugStringA(
            ("command_interpreter::execute cannot read \"" + std::string(commandText) + "\"\n")
                .c_str());
        return 0;
    }
    const host_answer answer = perform(*command);
    switch (answer.type) {
        case host_answer::kind::nothing:
            return 0;
        case host_answer::kind::number:
            return answer.number;
        case host_answer::kind::text:
            return reinterpret_cast<intptr_t>(handOut(answer.text()));
    }
    return 0;
}

const char* command_interpreter::handOut(std::string_view text) {
    const size_t needed = text.size() + 1;
    text_block block;
    if (!m_spare.empty() && m_spare.back().capacity >= needed) {
        block = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        const size_t capacity = std::max(needed, kSmallestBlock);
        block = {std::make_unique_for_overwrite<char[]>(capacity), capacity};
    }
    std::memcpy(block.chars.get(), text.data(), text.size());
    block.chars[text.size()] = '\0';
    m_outstanding.push_back(std::move(block));
    return m_outstanding.back().chars.get();
}

void command_interpreter::release(const char* text) {
    if (text == nullptr) {
        ++m_nullReleases;
        return;
    }
    const auto found =
        std::find_if(m_outstanding.rbegin(), m_outstanding.rend(),
                     [text](const text_block& block) { return block.chars.get() == text; });
    if (found == m_outstanding.rend()) {
        badRelease(text);
        return;
    }
    text_block block = std::move(*found);
    m_outstanding.erase(std::next(found).base());
    if (m_spare.size() < kSpareBlocks) m_spare.push_back(std::move(block));
}
