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

std::string cannotReadFile(std::string_view path)
{
    return "Cannot read file " + std::string(path);
}

std::string unexpectedEndOfFile(std::string_view path)
{
    return "Unexpected end of file " + std::string(path);
}

std::string tooManySections(long long count, long long limit)
{
    return "Too many sections (" + std::to_string(count) + "): the catalogue files hold at most " +
           std::to_string(limit);
}

std::string textTooLong(std::string_view label, long long length, long long limit)
{
    return "Text too long (" + std::to_string(length) + " bytes) in section \"" +
           std::string(label) + "\": the catalogue files hold at most " + std::to_string(limit) +
           " bytes in one field";
}

std::string fileChangedWhileRead(std::string_view path)
{
    return "The file " + std::string(path) + " changed while it was being read";
}

} // namespace tl::msg
