// command_interpreter.h: the host side of execute. It reads each command text with the one
// command parser, hands it to perform, and turns the answer into what components expect: null,
// a success value, an integer, or a text it owns until the component releases it with code 5.
// The scripted test host and the panel host derive from it and differ only in perform.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_host_abi.h"
#include "protocol/host_command.h"

// What perform gives back for one command.
struct host_answer {
    enum class kind { nothing, number, text };

    static host_answer none() { return {kind::nothing, 0, {}, {}}; }
    static host_answer success(bool succeeded) { return {kind::number, succeeded ? 1 : 0, {}, {}}; }
    static host_answer integer(intptr_t value) { return {kind::number, value, {}, {}}; }
    static host_answer textAnswer(std::string value) {
        return {kind::text, 0, std::move(value), {}};
    }
    // A text kept elsewhere that stays as it is until perform returns (a name the facility
    // holds), so that answering it makes no string of its own.
    static host_answer textOf(std::string_view value) { return {kind::text, 0, {}, value}; }

    std::string_view text() const { return kept ? *kept : std::string_view(owned); }

    kind type;
    intptr_t number;
    std::string owned;
    std::optional<std::string_view> kept;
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
    virtual void received(std::string_view text) { (void)text; }
    // Called when a component releases a pointer that is not an outstanding answer of this host
    // (released twice, or never handed out).
    virtual void badRelease(const char* text) { (void)text; }

private:
    // Code 0 for one text: received, parsed, performed and turned into the answer.
    intptr_t performText(std::string_view commandText);
    // A copy of text, ended by a zero, handed out until released.
    const char* handOut(std::string_view text);
    void release(const char* text);

    struct text_block {
        std::unique_ptr<char[]> chars;
        size_t capacity;
    };
    // Answers handed out, the latest last: components release an answer soon after taking it.
    std::vector<text_block> m_outstanding;
    // Released blocks kept for the next answers, so that a burst of names allocates nothing.
    std::vector<text_block> m_spare;
    int m_nullReleases = 0;
};
