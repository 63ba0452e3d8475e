#include "reader/detect.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/utf8.h"

namespace tl::reader {

namespace {

// UTF-16 without a mark: at least this many units in the head, of which at least one in
// `zeroShare` has a zero high byte, and no more than one zero low byte to `sideRatio` of those
// (Chinese has a few characters with a zero low byte, such as U+4E00).
constexpr std::size_t minUtf16Units = 8;
constexpr std::size_t zeroShare = 32;
constexpr std::size_t sideRatio = 2;

// So many of the stretches with bytes above 127, spread over the text, are checked for UTF-8
// and sampled for the detector. The detector reads no more than 8000 bytes (ICU's own limit):
// the sample has a piece of this size of each, from the start of a line with such a byte.
constexpr std::size_t samplePieces = 8;
constexpr std::size_t samplePieceBytes = sampleBytesAfter;
// How far back a piece looks for the start of its line.
constexpr std::size_t lineSearchBytes = sampleBytesBefore;
// Below this many bytes above 127 in the sample, or below this confidence (of ICU's 100), or
// with another encoding as confident, nothing is decided.
constexpr std::size_t minHighBytes = 16;
constexpr int minConfidence = 20;

bool isHigh(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

std::size_t firstHighByte(std::string_view text, std::size_t from, std::size_t to)
{
    // Whole stretches of plain ASCII are passed over a word at a time.
    constexpr std::size_t word = 8;
    while (from + word <= to && isAscii(text.substr(from, word)))
        from += word;
    while (from < to && !isHigh(text[from]))
        ++from;
    return from;
}

std::string_view samplePiece(std::string_view text, const TextStretch &stretch)
{
    const std::size_t to = std::min(stretch.to, text.size());
    const std::size_t high = firstHighByte(text, stretch.from, to);
    if (high >= to)
        return {};
    const std::size_t back = high - std::min(high, lineSearchBytes);
    const void *lf = memrchr(text.data() + back, '\n', high - back);
    const std::size_t start =
        lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - text.data()) + 1 : high;
    std::size_t end = std::min(text.size(), start + samplePieceBytes);
    // Ends with a line where it can, so that no character is cut.
    if (end < text.size()) {
        const void *last = memrchr(text.data() + high, '\n', end - high);
        if (last)
            end = static_cast<std::size_t>(static_cast<const char *>(last) - text.data()) + 1;
    }
    return text.substr(start, end - start);
}

// Valid UTF-8 but perhaps for characters cut short at its ends.
bool isValidUtf8Piece(std::string_view piece)
{
    for (int i = 0;
         i < 3 && !piece.empty() && (static_cast<unsigned char>(piece[0]) & 0xC0) == 0x80; ++i)
        piece.remove_prefix(1);
    if (isValidUtf8(piece))
        return true;
    std::size_t lead = piece.size();
    while (lead > 0 && piece.size() - lead < 4) {
        const auto byte = static_cast<unsigned char>(piece[--lead]);
        if ((byte & 0xC0) != 0x80) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return piece.size() - lead < length && isValidUtf8(piece.substr(0, lead));
        }
    }
    return false;
}

struct DetectorClose {
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
};

std::optional<TextEncoding> detectorEncoding(const char *name)
{
    if (!name)
        return std::nullopt;
    if (std::strcmp(name, "ISO-8859-8-I") == 0) // the same bytes, read in logical order
        return TextEncoding::Iso8859_8;
    const std::optional<TextEncoding> encoding = encodingNamed(name);
    // UTF-16 has been looked for before reading, with the zero bytes the text has since lost.
    if (encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be)
        return std::nullopt;
    return encoding;
}

TextEncoding detect(const std::string &sample)
{
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&error));
    ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &error);
    int32_t found = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &found, &error);
    if (U_FAILURE(error))
        return TextEncoding::Latin1;
    std::optional<TextEncoding> best;
    int bestConfidence = 0;
    for (int32_t i = 0; i < found; ++i) {
        const std::optional<TextEncoding> encoding =
            detectorEncoding(ucsdet_getName(matches[i], &error));
        const int confidence = ucsdet_getConfidence(matches[i], &error);
        if (U_FAILURE(error))
            return TextEncoding::Latin1;
        if (!encoding || encoding == best)
            continue;
        if (best) // the runner-up, best first
            return confidence < bestConfidence ? *best : TextEncoding::Latin1;
        best = encoding;
        bestConfidence = confidence;
        if (confidence < minConfidence)
            return TextEncoding::Latin1;
    }
    return best.value_or(TextEncoding::Latin1);
}

} // namespace

std::optional<ByteOrderMark> byteOrderMark(std::string_view head)
{
    if (head.starts_with("\xEF\xBB\xBF"))
        return ByteOrderMark{TextEncoding::Utf8, 3};
    if (head.starts_with("\xFF\xFE"))
        return ByteOrderMark{TextEncoding::Utf16Le, 2};
    if (head.starts_with("\xFE\xFF"))
        return ByteOrderMark{TextEncoding::Utf16Be, 2};
    return std::nullopt;
}

std::optional<TextEncoding> utf16WithoutMark(std::string_view head)
{
    const std::size_t units = head.size() / 2;
    if (units < minUtf16Units)
        return std::nullopt;
    std::size_t zeros[2] = {0, 0}; // at even and at odd offsets
    for (std::size_t i = 0; i < units * 2; ++i)
        zeros[i % 2] += head[i] == '\0';
    // Little-endian puts the high byte second.
    const int highSide = zeros[1] > zeros[0] ? 1 : 0;
    const std::size_t high = zeros[highSide];
    const std::size_t low = zeros[1 - highSide];
    if (high * zeroShare < units || low * sideRatio > high)
        return std::nullopt;
    bool leadSurrogate = false;
    for (std::size_t i = 0; i < units; ++i) {
        const auto first = static_cast<unsigned char>(head[2 * i]);
        const auto second = static_cast<unsigned char>(head[2 * i + 1]);
        const char16_t unit =
            highSide == 1 ? char16_t(first | second << 8) : char16_t(second | first << 8);
        const bool trail = unit >= 0xDC00 && unit <= 0xDFFF;
        if (trail != leadSurrogate)
            return std::nullopt;
        leadSurrogate = unit >= 0xD800 && unit <= 0xDBFF;
        if (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r' && unit != u'\f')
            return std::nullopt;
    }
    return highSide == 1 ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
}

namespace {

// Stretch i of the `picks` picked from `count`, spread over the whole text.
std::size_t picked(std::size_t i, std::size_t picks, std::size_t count)
{
    return picks == 1 ? 0 : i * (count - 1) / (picks - 1);
}

struct Sample {
    std::string bytes;
    bool utf8 = true;

    void add(std::string_view text, const TextStretch &stretch)
    {
        // A text of no more stretches than are picked is checked whole.
        const std::size_t to = std::min(stretch.to, text.size());
        utf8 = utf8 && isValidUtf8Piece(text.substr(stretch.from, to - stretch.from));
        bytes += samplePiece(text, stretch);
    }

    TextEncoding decide() const
    {
        if (utf8)
            return TextEncoding::Utf8;
        const auto high =
            static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), isHigh));
        if (high < minHighBytes)
            return TextEncoding::Latin1;
        return detect(bytes);
    }
};

} // namespace

TextEncoding decideEncoding(std::string_view text, std::span<const TextStretch> highStretches)
{
    const std::size_t count = highStretches.size();
    const std::size_t picks = std::min(count, samplePieces);
    Sample sample;
    for (std::size_t i = 0; i < picks; ++i)
        sample.add(text, highStretches[picked(i, picks, count)]);
    return sample.decide();
}

TextEncoding decideEncoding(std::span<const TextStretch> highStretches, const TextAround &around)
{
    const std::size_t count = highStretches.size();
    const std::size_t picks = std::min(count, samplePieces);
    Sample sample;
    for (std::size_t i = 0; i < picks; ++i) {
        TextStretch stretch = highStretches[picked(i, picks, count)];
        const std::string text = around(stretch);
        sample.add(text, stretch);
    }
    return sample.decide();
}

} // namespace tl::reader
