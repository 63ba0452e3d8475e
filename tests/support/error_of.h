#pragma once

#include <functional>
#include <string>

#include "common/error.h"

namespace tl::test {

// What a call that must not throw gives in place of a message.
inline const std::string noError = "no error";

// The message of the tl::Error that `action` throws, or noError.
inline std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        return e.what();
    }
    return noError;
}

} // namespace tl::test
