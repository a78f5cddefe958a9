// command_interpreter.h: the host side of execute. It reads each command text with the one
// command parser, hands it to perform, and turns the answer into what components expect: null,
// a success value, an integer, or a text it owns until the component releases it with code 5.
// The scripted test host and the panel host derive from it and differ only in perform.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "orvo/orvo_host_abi.h"
#include "protocol/host_command.h"

// What perform gives back for one command.
struct host_answer {
    enum class kind { nothing, number, text };

    static host_answer none() { return {kind::nothing, 0, {}}; }
    static host_answer success(bool succeeded) { return {kind::number, succeeded ? 1 : 0, {}}; }
    static host_answer integer(intptr_t value) { return {kind::number, value, {}}; }
    static host_answer textAnswer(std::string value) { return {kind::text, 0, std::move(value)}; }

    kind type;
    intptr_t number;
    std::string text;
};

class command_interpreter : public orvo_host {
public:
    command_interpreter() = default;
    // Frees texts that were never released; derived hosts report them before this runs.
    ~command_interpreter() override;
    command_interpreter(const command_interpreter&) = delete;
    command_interpreter& operator=(const command_interpreter&) = delete;

    // Code 0 performs text; code 5 releases a text answer (null is allowed); other codes give 0.
    // A text that does not parse, or whose perform throws, is answered with 0 and one debug
    // line.
    intptr_t execute(const char* text, int code) final;

    // Text answers handed out and not yet released.
    size_t outstandingTexts() const { return m_outstanding.size(); }
    // Releases of a null answer (legal, and counted so tests can see them).
    int nullReleases() const { return m_nullReleases; }

protected:
    // Performs one parsed command.
    virtual host_answer perform(const host_command& command) = 0;
    // Called for every code-0 text before it is parsed, in order.
    virtual void received(const std::string& text) { (void)text; }
    // Called when a component releases a pointer that is not an outstanding answer of this host
    // (released twice, or never handed out).
    virtual void badRelease(const char* text) { (void)text; }

private:
    // Code 0 for one text: received, parsed, performed and turned into the answer.
    intptr_t performText(const std::string& commandText);
    void release(const char* text);

    std::unordered_set<const char*> m_outstanding;
    int m_nullReleases = 0;
};
