#pragma once
// Text of the error box: the error's message, with a full stop added when the message is
// not empty and its last character sorts after "." (letters and digits do; "!", ")", "'"
// and "." itself do not). UTF-8 keeps that rule: every byte of a non-ASCII character
// sorts after ".".

#include <string>

namespace vel::ui {

std::string ErrorBoxText(std::string message);

}  // namespace vel::ui
