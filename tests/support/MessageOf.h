#pragma once
// The message of the error that an action raises: what the user would be shown. Plain C++, for
// the portable tests and the Windows ones alike.

#include <string>
#include <utility>

#include "system/Error.h"

namespace vel::test {

// The message of the vel::Error that `action` raises, or `whenNone` when it raises none.
template <typename Action>
std::string MessageOf(Action&& action, std::string whenNone = {}) {
    try {
        std::forward<Action>(action)();
    } catch (const Error& error) {
        return error.Message();
    }
    return whenNone;
}

}  // namespace vel::test
