#pragma once

#include <string>
#include <string_view>

class QLineEdit;
class QString;

// Texts are bytes inside the program; only the windows turn them into characters, here.
namespace tl::widgets {

// A catalogue text (label, name, key, path): UTF-8 where it is valid, else one byte per
// character.
QString catalogueText(std::string_view bytes);

// Typed text is stored as UTF-8.
std::string typedBytes(const QString &text);

// A field that gives back the very bytes it was set to, as long as its text is unchanged.
void setFieldBytes(QLineEdit *field, std::string_view bytes);
std::string fieldBytes(const QLineEdit *field);

} // namespace tl::widgets
