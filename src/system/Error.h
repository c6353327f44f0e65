#pragma once
// The one error type of the wizard. Every failure that reaches the user travels as an
// Error carrying its message text (UTF-8); our widget layer (src/ui) shows it in the error box.
// No windows.h here: portable code (the HTTP client's message side) raises it too.

#include <exception>
#include <string>
#include <utility>

namespace vel {

class Error : public std::exception {
public:
    explicit Error(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace vel
