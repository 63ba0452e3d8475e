#include "reader/doctext.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "reader/normalise.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tl {

namespace {

std::size_t pageSize()
{
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

std::size_t roundToPages(std::size_t bytes)
{
    const std::size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

// Address space only: pages cost memory when first written, and nothing is zero-filled by
// us. The kernel hands them out already cleared, so a text never shows stale bytes.
char *reserve(std::size_t bytes)
{
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char *>(p);
}

// Moves the page mappings, not the bytes.
char *grow(char *data, std::size_t oldBytes, std::size_t newBytes)
{
    void *p = mremap(data, oldBytes, newBytes, MREMAP_MAYMOVE);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char *>(p);
}

constexpr char crLf[2] = {'\r', '\n'};

} // namespace

DocText::~DocText()
{
    release();
}

DocText::DocText(DocText &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

DocText &DocText::operator=(DocText &&other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

DocText DocText::fromBytes(std::string_view bytes)
{
    DocText text;
    if (!bytes.empty()) {
        text.capacity_ = roundToPages(bytes.size());
        text.data_ = reserve(text.capacity_);
        std::memcpy(text.data_, bytes.data(), bytes.size());
        text.size_ = bytes.size();
    }
    return text;
}

void DocText::release()
{
    if (data_)
        munmap(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

const char *findBreakOrNul(const char *from, const char *to)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    while (to - from >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                                         _mm_cmpeq_epi8(v, nul));
        if (const int mask = _mm_movemask_epi8(hit))
            return from + __builtin_ctz(static_cast<unsigned>(mask));
        from += 16;
    }
#endif
    for (; from < to; ++from)
        if (*from == '\r' || *from == '\n' || *from == '\0')
            return from;
    return to;
}

DocTextBuilder::DocTextBuilder(std::size_t expectedBytes)
{
    ensureRoom(expectedBytes);
}

DocTextBuilder::~DocTextBuilder() = default;

void DocTextBuilder::ensureRoom(std::size_t inputBytes)
{
    // Every input byte may become two (a lone break), and finish() may add one CR LF.
    const std::size_t needed = text_.size_ + 2 * inputBytes + 2;
    if (needed <= text_.capacity_ || inputBytes == 0)
        return;
    const std::size_t bytes = roundToPages(std::max(needed, text_.capacity_ * 2));
    text_.data_ = text_.data_ ? grow(text_.data_, text_.capacity_, bytes) : reserve(bytes);
    text_.capacity_ = bytes;
}

void DocTextBuilder::copyRun(const char *from, const char *to)
{
    std::memcpy(text_.data_ + text_.size_, from, static_cast<std::size_t>(to - from));
    text_.size_ += static_cast<std::size_t>(to - from);
}

bool DocTextBuilder::append(std::string_view bytes)
{
    if (ended_ || bytes.empty())
        return !ended_;
    ensureRoom(bytes.size());
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    if (crLfDone_ && *p == '\n')
        ++p;
    crLfDone_ = false;
    // Bytes already in their final form pile up in one run and are copied together; only a
    // lone break (or the NUL) interrupts the run.
    const char *run = p;
    while (p < end) {
        const char *q = findBreakOrNul(p, end);
        if (q == end)
            break;
        if (*q == '\0') {
            end = q;
            ended_ = true;
            break;
        }
        if (*q == '\r') {
            if (q + 1 < end && q[1] == '\n') {
                p = q + 2;
                continue;
            }
            copyRun(run, q + 1);
            text_.data_[text_.size_++] = '\n';
            crLfDone_ = q + 1 == end; // its LF may open the next piece
        } else {
            copyRun(run, q);
            copyRun(crLf, crLf + 2);
        }
        p = run = q + 1;
    }
    copyRun(run, end);
    return !ended_;
}

DocText DocTextBuilder::finish()
{
    // append() always leaves room for this closing break.
    if (text_.size_ > 0 && text_.data_[text_.size_ - 1] != '\n')
        copyRun(crLf, crLf + 2);
    // Give back the reserved pages that the text does not reach.
    const std::size_t used = roundToPages(text_.size_);
    if (used < text_.capacity_) {
        munmap(text_.data_ + used, text_.capacity_ - used);
        text_.capacity_ = used;
        if (used == 0)
            text_.data_ = nullptr;
    }
    ended_ = false;
    crLfDone_ = false;
    return std::move(text_);
}

DocText NormaliseText(std::string_view bytes)
{
    DocTextBuilder builder(bytes.size());
    builder.append(bytes);
    return builder.finish();
}

} // namespace tl
