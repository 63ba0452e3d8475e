#include "app/doctextedge.h"

#include <QString>

namespace tl {

QString documentText(std::string_view bytes, bool utf8)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    return utf8 ? QString::fromUtf8(bytes.data(), size) : QString::fromLatin1(bytes.data(), size);
}

} // namespace tl
