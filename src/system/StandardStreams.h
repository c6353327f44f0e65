#pragma once
// The standard streams a program that started this one may have handed over.

#include <string>
#include <string_view>

namespace vel {

// A line (UTF-8) on the standard error, where the program has one (started with it redirected).
void WriteStandardError(std::string_view line);

// Text as it is on the standard output, where the program has one (started with it redirected).
void WriteStandardOutput(std::string_view text);

// What a program that started this one wrote into its standard input, up to its end (at most
// 1 MiB): empty when there is no standard input, or when it is a console, where nobody would
// ever end it. Raises an Error when more comes, or the pipe fails.
std::string ReadStandardInput();

}  // namespace vel
