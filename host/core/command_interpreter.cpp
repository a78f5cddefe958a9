#include "host/core/command_interpreter.h"

#include <cstring>
#include <exception>

#include "platform/win32/debug_output.h"

command_interpreter::~command_interpreter() {
    for (const char* text : m_outstanding) delete[] text;
}

intptr_t command_interpreter::execute(const char* text, int code) {
    if (code == kExecuteRelease) {
        release(text);
        return 0;
    }
    if (code != kExecutePerform || text == nullptr) return 0;

    const std::string commandText(text);
    // A throw must not cross back into the component, which calls through the C ABI.
    try {
        return performText(commandText);
    } catch (const std::exception& error) {
        OutputDebugStringA(
            ("command_interpreter::execute \"" + commandText + "\" threw: " + error.what() + "\n")
                .c_str());
    } catch (...) {
        OutputDebugStringA(("command_interpreter::execute \"" + commandText +
                            "\" threw something other than a std::exception\n")
                               .c_str());
    }
    return 0;
}

intptr_t command_interpreter::performText(const std::string& commandText) {
    received(commandText);
    const std::optional<host_command> command = parseHostCommand(commandText);
    if (!command) {
        OutputDebugStringA(
            ("command_interpreter::execute cannot read \"" + commandText + "\"\n").c_str());
        return 0;
    }
    host_answer answer = perform(*command);
    switch (answer.type) {
        case host_answer::kind::nothing:
            return 0;
        case host_answer::kind::number:
            return answer.number;
        case host_answer::kind::text: {
            char* copy = new char[answer.text.size() + 1];
            std::memcpy(copy, answer.text.c_str(), answer.text.size() + 1);
            m_outstanding.insert(copy);
            return reinterpret_cast<intptr_t>(copy);
        }
    }
    return 0;
}

void command_interpreter::release(const char* text) {
    if (text == nullptr) {
        ++m_nullReleases;
        return;
    }
    const auto found = m_outstanding.find(text);
    if (found == m_outstanding.end()) {
        badRelease(text);
        return;
    }
    m_outstanding.erase(found);
    delete[] text;
}
