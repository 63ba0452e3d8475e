/*
 * Ends a message with a full stop for the error report; an empty message stays empty.
 */
#include "common/error.h"

namespace tl {

std::string withFullStop(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message.push_back('.');
    return message;
}

} // namespace tl
