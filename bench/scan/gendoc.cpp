// Writes a large document of a given kind, the same bytes for the same arguments:
//   tl_gendoc <lf|crlf|mixed|worst|everyline|oneline|utf8|cp1251|utf16le> <bytes> <out-path>
// lf, crlf, mixed: prose lines with a "## " heading about every 50 lines (mixed: LF, CR LF
// and lone CR); worst: lines of '#' only (the key "#!" never matches, yet every byte is a
// candidate); everyline: every line is a "## " heading; oneline: the whole document is one
// "## " heading line of prose, so that its title and its one section are the whole line.
// utf8, cp1251, utf16le: lf's shape in Russian words, as UTF-8, as Windows-1251, and as
// UTF-16 LE after a byte-order mark.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    unsigned below(unsigned n) { return static_cast<unsigned>((next() >> 33) % n); }

private:
    std::uint64_t state_;
};

constexpr std::string_view words[] = {
    "the",     "of",      "and",    "reader", "chapter", "river",  "stone",  "window",
    "morning", "letter",  "across", "quiet",  "number",  "garden", "under",  "between",
    "light",   "measure", "paper",  "winter", "a",       "in",     "was",    "that",
    "history", "north",   "bridge", "table",  "silver",  "answer", "famous", "harbour",
};

constexpr std::string_view russianWords[] = {
    "и",      "в",      "читатель", "глава",   "река",  "камень", "окно",   "утро",
    "письмо", "через",  "тихий",    "число",   "сад",   "под",    "между",  "свет",
    "мера",   "бумага", "зима",     "а",       "на",    "был",    "что",    "история",
    "север",  "мост",   "стол",     "серебро", "ответ", "ёлка",   "гавань", "берег",
};

enum class Kind { Lf, CrLf, Mixed, Worst, EveryLine, OneLine, Utf8, Cp1251, Utf16Le };

bool parseKind(std::string_view s, Kind &kind)
{
    if (s == "lf")
        kind = Kind::Lf;
    else if (s == "crlf")
        kind = Kind::CrLf;
    else if (s == "mixed")
        kind = Kind::Mixed;
    else if (s == "worst")
        kind = Kind::Worst;
    else if (s == "everyline")
        kind = Kind::EveryLine;
    else if (s == "oneline")
        kind = Kind::OneLine;
    else if (s == "utf8")
        kind = Kind::Utf8;
    else if (s == "cp1251")
        kind = Kind::Cp1251;
    else if (s == "utf16le")
        kind = Kind::Utf16Le;
    else
        return false;
    return true;
}

// Text is given as UTF-8 and written in one of these; the words hold only ASCII and the
// Russian letters.
enum class Output { Utf8, Cp1251, Utf16Le };

std::string encoded(std::string_view utf8, Output output)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        char32_t c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC0 && i + 1 < utf8.size())
            c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        if (output == Output::Utf16Le) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else { // Windows-1251: the alphabet from 0xC0 on, with yo apart
            out += static_cast<char>(c == 0x451 ? 0xB8 : c == 0x401 ? 0xA8 : c - 0x410 + 0xC0);
        }
    }
    return out;
}

class Writer {
public:
    Writer(std::FILE *out, std::uint64_t limit, Output output = Output::Utf8)
        : out_(out), left_(limit), output_(output)
    {
        buf_.reserve(cap);
    }
    bool full() const { return left_ == 0; }
    std::uint64_t left() const { return left_; }
    void put(std::string_view s)
    {
        if (output_ != Output::Utf8) {
            putBytes(encoded(s, output_));
            return;
        }
        putBytes(s);
    }
    void putBytes(std::string_view s)
    {
        if (s.size() > left_)
            s = s.substr(0, left_);
        buf_ += s;
        left_ -= s.size();
        if (buf_.size() >= cap)
            flush();
    }
    bool flush()
    {
        bool ok = std::fwrite(buf_.data(), 1, buf_.size(), out_) == buf_.size();
        buf_.clear();
        return ok;
    }

private:
    static constexpr std::size_t cap = 4 << 20;
    std::FILE *out_;
    std::uint64_t left_;
    Output output_;
    std::string buf_;
};

bool russian(Kind kind)
{
    return kind == Kind::Utf8 || kind == Kind::Cp1251 || kind == Kind::Utf16Le;
}

void wordsLine(Writer &w, Random &r, unsigned count, Kind kind = Kind::Lf)
{
    for (unsigned i = 0; i < count; ++i) {
        if (i)
            w.put(" ");
        if (russian(kind))
            w.put(russianWords[r.below(sizeof russianWords / sizeof russianWords[0])]);
        else
            w.put(words[r.below(sizeof words / sizeof words[0])]);
    }
}

void lineEnd(Writer &w, Random &r, Kind kind)
{
    if (kind == Kind::CrLf) {
        w.put("\r\n");
    } else if (kind == Kind::Mixed) {
        unsigned pick = r.below(10);
        w.put(pick < 5 ? "\n" : pick < 9 ? "\r\n" : "\r");
    } else {
        w.put("\n");
    }
}

} // namespace

int main(int argc, char **argv)
{
    Kind kind;
    char *end = nullptr;
    unsigned long long bytes = argc == 4 ? std::strtoull(argv[2], &end, 10) : 0;
    if (argc != 4 || !parseKind(argv[1], kind) || end == argv[2] || *end) {
        std::fprintf(stderr, "usage: tl_gendoc <lf|crlf|mixed|worst|everyline|oneline|utf8|"
                             "cp1251|utf16le> <bytes> <out-path>\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[3], "wb");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    const Output output = kind == Kind::Cp1251    ? Output::Cp1251
                          : kind == Kind::Utf16Le ? Output::Utf16Le
                                                  : Output::Utf8;
    Writer w(out, bytes, output);
    if (kind == Kind::Utf16Le)
        w.putBytes("\xFF\xFE");
    Random r(0x70E1E7ULL + static_cast<unsigned>(kind));
    const std::string hashes(200, '#');
    unsigned untilHeading = 0;
    while (!w.full()) {
        switch (kind) {
        case Kind::Worst:
            w.put(std::string_view(hashes).substr(0, 50 + r.below(150)));
            w.put("\n");
            break;
        case Kind::EveryLine:
            w.put("## ");
            wordsLine(w, r, 1 + r.below(6));
            w.put("\n");
            break;
        case Kind::OneLine:
            if (w.left() == bytes)
                w.put("##");
            if (w.left() == 1) {
                w.put("\n");
                break;
            }
            w.put(" ");
            w.put(words[r.below(sizeof words / sizeof words[0])]);
            break;
        default:
            if (untilHeading == 0) {
                w.put("## ");
                wordsLine(w, r, 1 + r.below(5), kind);
                untilHeading = 40 + r.below(21);
            } else {
                --untilHeading;
                if (r.below(8) != 0) // some blank lines between paragraphs
                    wordsLine(w, r, 1 + r.below(18), kind);
            }
            lineEnd(w, r, kind);
        }
    }
    bool ok = w.flush();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
