/*
 * Turns the program's byte strings into the characters a window shows, and back. catalogueText
 * decodes the bytes as UTF-8 when isValidUtf8 accepts them and as Latin-1 otherwise, while
 * typedBytes always encodes as UTF-8. setFieldBytes stores the original bytes and their decoded
 * text on the field as dynamic properties. While the field's text still equals that stored text,
 * fieldBytes returns the stored bytes, so bytes that are not UTF-8 come back unchanged from a
 * field nobody edited.
 */
#include "widgets/textedge.h"

#include <QLineEdit>
#include <QString>
#include <QVariant>

#include "common/utf8.h"

namespace tl::widgets {

namespace {
// Property names under which setFieldBytes keeps the field's source bytes and their decoded text;
// fieldBytes reads both back.
constexpr char originalBytesProperty[] = "tl_original_bytes";
constexpr char originalTextProperty[] = "tl_original_text";
} // namespace

QString catalogueText(std::string_view bytes)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), size);
    return QString::fromLatin1(bytes.data(), size);
}

std::string typedBytes(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return {utf8.constData(), static_cast<size_t>(utf8.size())};
}

void setFieldBytes(QLineEdit *field, std::string_view bytes)
{
    const QString text = catalogueText(bytes);
    field->setText(text);
    field->setProperty(originalBytesProperty,
                       QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    field->setProperty(originalTextProperty, text);
}

std::string fieldBytes(const QLineEdit *field)
{
    const QVariant original = field->property(originalTextProperty);
    // A field never given bytes through setFieldBytes has no such property, so its current text is
    // encoded as typed; so is any field whose text was edited.
    if (original.isValid() && original.toString() == field->text()) {
        const QByteArray bytes = field->property(originalBytesProperty).toByteArray();
        return {bytes.constData(), static_cast<size_t>(bytes.size())};
    }
    return typedBytes(field->text());
}

} // namespace tl::widgets
