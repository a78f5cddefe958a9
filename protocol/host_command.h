// host_command.h: one command text as the panel host reads it. This is the project's one parser
// of command texts: the test host and the panel host both read every command through it.
//
// A text is a verb and arguments separated by runs of blanks. An argument between single quotes
// is taken whole, and a doubled quote inside it stands for one quote character ('it''s' is it's).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The words of one text, as views: of the text itself, which must outlive the command, and of a
// buffer of the command's own for a quoted word with doubled quotes in it. Moves keep the views;
// copies are not made.
class host_command {
public:
    host_command(host_command&&) noexcept = default;
    host_command& operator=(host_command&&) noexcept = default;

    std::string_view verb() const { return words()[0]; }
    std::span<const std::string_view> args() const;
    // Argument i, empty when there are fewer.
    std::string_view arg(size_t i) const;
    // Argument i read as a decimal integer (leading digits, as atoi); 0 when missing.
    int intArg(size_t i) const;
    // Argument i when it is a whole decimal number and nothing else: digits, with a leading '-'
    // only where allowNegative; nothing for a missing argument, any other text or an overflow.
    // For the readers that refuse a text rather than guess at it.
    std::optional<long long> wholeArg(size_t i, bool allowNegative = false) const;

private:
    friend std::optional<host_command> parseHostCommand(std::string_view text);
    host_command() = default;
    void addWord(std::string_view word);
    // The verb and the arguments.
    std::span<const std::string_view> words() const;

    // The words of every command the components send fit here; longer texts (only made-up ones)
    // spill into m_spilled, which then holds every word.
    static constexpr size_t kHeldWords = 11;

    std::array<std::string_view, kHeldWords> m_held{};
    std::vector<std::string_view> m_spilled;
    size_t m_count = 0;
    // The quoted words whose doubled quotes were made single, back to back.
    std::unique_ptr<char[]> m_unquoted;
};

// Parses text; nullopt for an empty text, a quoted argument that is not closed, or a closing
// quote followed by anything but a blank. The command's views point into text.
std::optional<host_command> parseHostCommand(std::string_view text);
// A text from C: without this, the overload above and the refused one below would be as near.
inline std::optional<host_command> parseHostCommand(const char* text) {
    return parseHostCommand(std::string_view(text));
}
// A string that goes away at the end of the call would leave the views pointing nowhere.
std::optional<host_command> parseHostCommand(std::string&& text) = delete;
