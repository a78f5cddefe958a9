// one_line.h: the rule that keeps a text on one line of the host's output (headless answers,
// command logs, dumps): a line end inside it is written as \n or \r, since a lone CR ends a line
// for many readers as LF does.
#pragma once

#include <string>
#include <string_view>

std::string oneLine(std::string_view text);
