#include "reader/doctext.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "reader/kernels.h"
#include "reader/normalise.h"

namespace tl::reader {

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
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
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

void DocText::release()
{
    if (data_)
        munmap(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

DocTextBuilder::DocTextBuilder(std::size_t expectedBytes, const kernels::Kernels &k) : kernels_(k)
{
    ensureRoom(expectedBytes);
}

DocTextBuilder::~DocTextBuilder() = default;

void DocTextBuilder::ensureRoom(std::size_t inputBytes)
{
    // Every input byte may become two (a lone break), finish() may add one CR LF, and block
    // copies may write up to a block beyond the end.
    const std::size_t needed = text_.size_ + 2 * inputBytes + 2 + blockBytes;
    if (needed <= text_.capacity_ || inputBytes == 0)
        return;
    const std::size_t bytes = roundToPages(std::max(needed, text_.capacity_ * 2));
    text_.data_ = text_.data_ ? grow(text_.data_, text_.capacity_, bytes) : reserve(bytes);
    text_.capacity_ = bytes;
}

void DocTextBuilder::prefault(std::size_t upTo)
{
    // The text will reach at least this far (unless a NUL ends it): asking for the pages in
    // one call is cheaper than taking a fault on each as the bytes arrive. Only a hint.
#if defined(MADV_POPULATE_WRITE)
    const std::size_t from = std::max(prefaulted_, text_.size_ / pageSize() * pageSize());
    const std::size_t to = std::min(roundToPages(upTo), text_.capacity_);
    if (to > from && madvise(text_.data_ + from, to - from, MADV_POPULATE_WRITE) == 0)
        prefaulted_ = to;
#else
    (void)upTo;
#endif
}

bool DocTextBuilder::append(std::string_view bytes)
{
    if (ended_ || bytes.empty())
        return !ended_;
    ensureRoom(bytes.size());
    // Lone breaks make the text a little longer than the bytes read.
    prefault(text_.size_ + bytes.size() + bytes.size() / 16);
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    // A CR that ended the last piece was written as CR LF already; its own LF may open this one.
    if (crLfDone_ && *p == '\n')
        ++p;
    crLfDone_ = false;
    const kernels::Kernels &k = kernels_;
    kernels::NormaliseState state;
    char *out = k.normaliseBlocks(&p, end, text_.data_ + text_.size_, state);
    // The last bytes go through a padded copy so that no block reads past the piece; the
    // padding is no break, so a CR at the very end counts as lone.
    char tail[4 * blockBytes];
    const auto left = static_cast<std::size_t>(end - p);
    if (!state.ended && left > 0) {
        std::memcpy(tail, p, left);
        std::memset(tail + left, 'x', sizeof tail - left);
        for (std::size_t at = 0; !state.ended && at < left; at += blockBytes)
            out = k.normaliseBlock(tail + at, std::min(blockBytes, left - at), out, state);
        crLfDone_ = !state.ended && end[-1] == '\r';
    }
    ended_ = state.ended;
    text_.size_ = static_cast<std::size_t>(out - text_.data_);
    return !ended_;
}

DocText DocTextBuilder::finish()
{
    // append() always leaves room for this closing break.
    if (text_.size_ > 0 && text_.data_[text_.size_ - 1] != '\n') {
        text_.data_[text_.size_++] = '\r';
        text_.data_[text_.size_++] = '\n';
    }
    // Give back the reserved pages that the text does not reach.
    const std::size_t used = roundToPages(text_.size_);
    prefaulted_ = 0;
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

} // namespace tl::reader
