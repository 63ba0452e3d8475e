#include "common/messages.h"

namespace tl::msg {

std::string cannotOpenFile(std::string_view path)
{
    return "Cannot open file " + std::string(path);
}

std::string cannotCreateFile(std::string_view path)
{
    return "Cannot create file " + std::string(path);
}

std::string cannotWriteFile(std::string_view path)
{
    return "Cannot write file " + std::string(path);
}

std::string invalidLevel(long long level, std::string_view label)
{
    return "Invalid level (" + std::to_string(level) + ") for item \"" + std::string(label) + "\"";
}

std::string listIndexOutOfBounds(long long index)
{
    return "List index out of bounds (" + std::to_string(index) + ")";
}

std::string deleteQuestion(std::string_view label)
{
    return "Delete \"" + std::string(label) + "\" ?";
}

} // namespace tl::msg
