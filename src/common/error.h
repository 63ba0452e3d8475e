#pragma once

#include <stdexcept>
#include <string>

namespace tl {

// Every failure of the program: a message meant for the user, raised where it happens.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string &message) : std::runtime_error(message) {}
};

// The text the error report shows: a full stop is appended when the message's last byte
// sorts after '.', so "Cannot open file x" gets one and "Done." or "a!" do not.
std::string withFullStop(std::string message);

} // namespace tl
