// Feeds the host's command parser (parseHostCommand) any text, and each line of the input to the
// framework's command builder: a parsed command rebuilt with every word quoted parses back the
// same, and what command_text builds parses back to the values it was given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_input.h"
#include "protocol/command_text.h"
#include "protocol/host_command.h"

namespace {

bool sameCommand(const std::optional<host_command>& a, const std::optional<host_command>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->verb() == b->verb() && std::ranges::equal(a->args(), b->args()));
}

// The canonical text of a command: every word quoted, quotes doubled, one blank between words.
std::string quotedText(const host_command& command) {
    command_text text("");
    text.addQuoted(command.verb());
    for (const std::string_view arg : command.args()) text.addQuoted(arg);
    return text.text().substr(1);  // addQuoted puts a blank before each word
}

// A word the parser takes as it is without quotes.
bool isPlainWord(std::string_view word) {
    return !word.empty() && word.front() != '\'' && word.find(' ') == std::string_view::npos;
}

void checkParsedText(std::string_view text) {
    const std::optional<host_command> command = parseHostCommand(text);
    const std::string padded = " " + std::string(text) + "  ";
    fuzzCheck(sameCommand(command, parseHostCommand(padded)),
              "blanks around a text changed how it parses");
    if (!command) return;

    const std::string quoted = quotedText(*command);
    if (!sameCommand(command, parseHostCommand(quoted))) {
        fuzzFailure("the quoted form does not parse back: " + printable(quoted));
    }

    bool allPlain = isPlainWord(command->verb());
    std::string plain(command->verb());
    for (const std::string_view arg : command->args()) {
        allPlain = allPlain && isPlainWord(arg);
        plain += ' ';
        plain += arg;
    }
    if (allPlain && !sameCommand(command, parseHostCommand(plain))) {
        fuzzFailure("plain words do not parse back: " + printable(plain));
    }

    for (std::size_t i = 0; i <= command->args().size(); ++i) {
        fuzzCheck(command->intArg(i) == std::atoi(std::string(command->arg(i)).c_str()),
                  "intArg differs from atoi of arg");
    }
    fuzzCheck(command->arg(command->args().size()).empty(), "a missing argument is not empty");
}

// Each line is one value; the builder's command must give exactly those values back.
void checkBuiltText(std::string_view input) {
    std::vector<std::string> values;
    command_text built("XX");
    while (!input.empty() && values.size() < 64) {
        const std::size_t end = input.find('\n');
        values.emplace_back(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        built.addQuoted(values.back());
    }
    built.addNumber(-12).addWord("ADD");
    const std::optional<host_command> command = parseHostCommand(built.text());
    if (!command.has_value()) {
        fuzzFailure("a built command does not parse: " + printable(built.text()));
    }
    values.push_back("-12");
    values.push_back("ADD");
    if (!(command->verb() == "XX" && std::ranges::equal(command->args(), values))) {
        fuzzFailure("a built command parses to other values: " + printable(built.text()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = inputText(data, size);
    checkParsedText(text);
    checkBuiltText(text);
    return 0;
}
