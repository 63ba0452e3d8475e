#include "reader/codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <new>

#include "common/utf8.h"

namespace tl::reader {

namespace {

constexpr char16_t replacement = 0xFFFD;

// The converter's own names where they differ from the remembered ones: Korean texts are
// mostly written in the Windows form, which pairs more bytes than EUC and reads EUC alike.
const char *converterName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::EucKr:
        return "windows-949";
    case TextEncoding::Utf8:
        return "UTF-8";
    default:
        return encodingName(encoding).data(); // names are literals, so they end in NUL
    }
}

// Broken or unknown bytes become U+FFFD everywhere (ICU's own choice for a single-byte code
// page is the control character SUB).
void toReplacement(const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
                   UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR) // reset, close or clone: nothing to write
        return;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

struct ConverterClose {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

Converter openConverter(TextEncoding encoding)
{
    UErrorCode error = U_ZERO_ERROR;
    Converter converter(ucnv_open(converterName(encoding), &error));
    if (U_FAILURE(error) || !converter)
        throw std::bad_alloc(); // the names are ICU's own: only memory can be missing
    ucnv_setToUCallBack(converter.get(), toReplacement, nullptr, nullptr, nullptr, &error);
    return converter;
}

constexpr std::size_t encodingCount = static_cast<std::size_t>(TextEncoding::EucKr) + 1;

// Decoding a code page of one byte per character is a table look-up; the tables are made
// once, when first needed.
using ByteTable = std::array<char16_t, 256>;

const ByteTable &byteTable(TextEncoding encoding)
{
    static std::array<std::unique_ptr<ByteTable>, encodingCount> tables;
    static std::mutex making;
    const std::lock_guard lock(making);
    std::unique_ptr<ByteTable> &table = tables[static_cast<std::size_t>(encoding)];
    if (!table) {
        table = std::make_unique<ByteTable>();
        const Converter converter = openConverter(encoding);
        for (int byte = 0; byte < 256; ++byte) {
            const char in = static_cast<char>(byte);
            char16_t out[2] = {replacement, 0};
            UErrorCode error = U_ZERO_ERROR;
            ucnv_reset(converter.get());
            const int32_t units = ucnv_toUChars(converter.get(), out, 2, &in, 1, &error);
            (*table)[byte] = U_SUCCESS(error) && units == 1 ? out[0] : replacement;
        }
    }
    return *table;
}

// One converter per CJK code page, kept open: titles are decoded one at a time.
UConverter *pagedConverter(TextEncoding encoding)
{
    thread_local std::array<Converter, encodingCount> converters;
    Converter &converter = converters[static_cast<std::size_t>(encoding)];
    if (!converter)
        converter = openConverter(encoding);
    ucnv_reset(converter.get());
    return converter.get();
}

bool isUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

} // namespace

std::string keyInEncoding(std::string_view key, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Latin1 || isUtf16(encoding) ||
        key.empty() || isAscii(key) || !isValidUtf8(key))
        return std::string(key);
    std::u16string unicode(key.size(), u'\0');
    int32_t units = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8(unicode.data(), static_cast<int32_t>(unicode.size()), &units, key.data(),
                  static_cast<int32_t>(key.size()), &error);
    if (U_FAILURE(error))
        return std::string(key);
    const Converter converter = openConverter(encoding);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &error);
    std::string bytes(static_cast<std::size_t>(units) * 4 + 4, '\0');
    const int32_t length =
        ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                        unicode.data(), units, &error);
    if (U_FAILURE(error))
        return std::string(key);
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

std::size_t decodeText(std::string_view bytes, TextEncoding encoding, char16_t *out)
{
    if (bytes.empty())
        return 0;
    if (encoding == TextEncoding::Latin1) {
        std::transform(bytes.begin(), bytes.end(), out,
                       [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
        return bytes.size();
    }
    if (isSingleByte(encoding)) {
        const ByteTable &table = byteTable(encoding);
        std::transform(bytes.begin(), bytes.end(), out,
                       [&table](char c) { return table[static_cast<unsigned char>(c)]; });
        return bytes.size();
    }
    const auto capacity = static_cast<int32_t>(bytes.size());
    UErrorCode error = U_ZERO_ERROR;
    int32_t units = 0;
    if (encoding == TextEncoding::Utf8) {
        u_strFromUTF8WithSub(out, capacity, &units, bytes.data(), capacity, replacement, nullptr,
                             &error);
    } else {
        units =
            ucnv_toUChars(pagedConverter(encoding), out, capacity, bytes.data(), capacity, &error);
    }
    // Filled to the brim, ICU says so with a warning (no room for a terminating NUL).
    if (U_FAILURE(error) && error != U_BUFFER_OVERFLOW_ERROR)
        return 0;
    return static_cast<std::size_t>(std::clamp<int32_t>(units, 0, capacity));
}

std::u16string decodeText(std::string_view bytes, TextEncoding encoding)
{
    std::u16string text(bytes.size(), u'\0');
    text.resize(decodeText(bytes, encoding, text.data()));
    return text;
}

Utf16ToUtf8::Utf16ToUtf8(TextEncoding byteOrder) : byteOrder_(byteOrder)
{
    UErrorCode error = U_ZERO_ERROR;
    from_ = ucnv_open(byteOrder == TextEncoding::Utf16Be ? "UTF-16BE" : "UTF-16LE", &error);
    to_ = ucnv_open("UTF-8", &error);
    if (U_FAILURE(error) || !from_ || !to_) {
        ucnv_close(from_);
        ucnv_close(to_);
        throw std::bad_alloc();
    }
    ucnv_setToUCallBack(from_, toReplacement, nullptr, nullptr, nullptr, &error);
}

Utf16ToUtf8::~Utf16ToUtf8()
{
    ucnv_close(from_);
    ucnv_close(to_);
}

std::string_view Utf16ToUtf8::convert(std::string_view piece, bool last)
{
    if (!started_) {
        first_ += piece;
        if (first_.size() < 2 && !last)
            return {};
        started_ = true;
        piece = first_;
        const std::string_view mark = byteOrder_ == TextEncoding::Utf16Be ? "\xFE\xFF" : "\xFF\xFE";
        if (piece.starts_with(mark))
            piece.remove_prefix(2);
    }
    // Two bytes become at most three, four at most four; what the converters hold from the
    // last piece adds a few.
    out_.resize(piece.size() / 2 * 3 + 16);
    // ICU takes no null pointer, even for nothing.
    static const char nothing = 0;
    const char *source = piece.empty() ? &nothing : piece.data();
    const char *const sourceEnd = source + piece.size();
    char *target = out_.data();
    for (;;) {
        UErrorCode error = U_ZERO_ERROR;
        ucnv_convertEx(to_, from_, &target, out_.data() + out_.size(), &source, sourceEnd, pivot_,
                       &pivotSource_, &pivotTarget_, pivot_ + pivotUnits, false, last, &error);
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break; // anything broken is written as U+FFFD by the callback
        const auto written = static_cast<std::size_t>(target - out_.data());
        out_.resize(out_.size() * 2);
        target = out_.data() + written;
    }
    return {out_.data(), static_cast<std::size_t>(target - out_.data())};
}

} // namespace tl::reader
