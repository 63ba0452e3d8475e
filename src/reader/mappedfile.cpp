#include "reader/mappedfile.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace tl::reader {

FileIdentity FileIdentity::of(const struct stat &st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
}

std::optional<FileIdentity> FileIdentity::at(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return of(st);
}

namespace {

// The mappings the bus-error handler answers for. A signal handler may take no lock, so each
// slot is claimed and read through atomics; a handful is plenty, as one document is open at
// a time.
struct Slot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> lost{false};
    std::atomic<bool> taken{false};
};
constexpr int slotCount = 16;
Slot slots[slotCount];

struct sigaction previousAction;

std::uintptr_t pageSize()
{
    static const auto size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void onBusError(int signal, siginfo_t *info, void *context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot &slot : slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end)
            continue;
        // The file was cut under the mapping: zero pages take the place of the rest of it,
        // and the read that faulted runs again on them. mmap() is a plain system call here.
        const std::uintptr_t page = address & ~(pageSize() - 1);
        void *zeros = mmap(reinterpret_cast<void *>(page), end - page, PROT_READ,
                           MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (zeros != MAP_FAILED) {
            slot.lost.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    // Not ours: whatever would have happened without this handler.
    if ((previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_sigaction) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN &&
        previousAction.sa_handler) {
        previousAction.sa_handler(signal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    raise(SIGBUS); // delivered once this handler returns: the program ends as it would have
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = &onBusError;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGBUS, &action, &previousAction);
    });
}

int claimSlot(const char *data, std::size_t size)
{
    for (int i = 0; i < slotCount; ++i) {
        bool free = false;
        if (slots[i].taken.compare_exchange_strong(free, true)) {
            slots[i].lost.store(false);
            slots[i].end.store(reinterpret_cast<std::uintptr_t>(data) + size);
            slots[i].begin.store(reinterpret_cast<std::uintptr_t>(data));
            return i;
        }
    }
    return -1;
}

void freeSlot(int i)
{
    slots[i].begin.store(0);
    slots[i].end.store(0);
    slots[i].taken.store(false);
}

} // namespace

MappedFile::MappedFile(int fd, std::size_t size, std::size_t spare)
{
    const std::size_t page = pageSize();
    const std::size_t length = (size + spare + page - 1) / page * page;
    if (length == 0)
        return;
    installHandler();
    // Zeros first, for the whole length; the file's pages then take the place of the first
    // ones, so the spare bytes are the rest of its last page or pages of their own.
    // Placed on a 2 MiB boundary, as the file's offset 0 is, so that the system can map the
    // pages it caches in large runs: fewer faults.
    const std::size_t align = std::size_t(2) << 20;
    void *reserved = mmap(nullptr, length + align, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t aligned = (start + align - 1) & ~(align - 1);
    if (aligned > start)
        munmap(reserved, aligned - start);
    if (const std::uintptr_t after = start + length + align - (aligned + length))
        munmap(reinterpret_cast<void *>(aligned + length), after);
    void *p = reinterpret_cast<void *>(aligned);
    data_ = static_cast<const char *>(p);
    mapped_ = length;
    size_ = size;
    spare_ = spare;
    if (size > 0 && mmap(p, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        release();
        throw std::bad_alloc();
    }
    slot_ = claimSlot(data_, mapped_);
    if (slot_ < 0) {
        release();
        throw std::bad_alloc();
    }
}

MappedFile::~MappedFile()
{
    release();
}

MappedFile::MappedFile(MappedFile &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      spare_(std::exchange(other.spare_, 0)), mapped_(std::exchange(other.mapped_, 0)),
      slot_(std::exchange(other.slot_, -1))
{
}

MappedFile &MappedFile::operator=(MappedFile &&other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        spare_ = std::exchange(other.spare_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void MappedFile::overwrite(std::size_t at, std::string_view bytes)
{
    if (bytes.empty() || at + bytes.size() > size_ + spare_)
        return;
    const std::uintptr_t page = pageSize();
    const auto first = reinterpret_cast<std::uintptr_t>(data_ + at) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data_ + at + bytes.size());
    void *pages = reinterpret_cast<void *>(first);
    if (mprotect(pages, end - first, PROT_READ | PROT_WRITE) != 0)
        throw std::bad_alloc();
    std::memcpy(const_cast<char *>(data_) + at, bytes.data(), bytes.size());
    mprotect(pages, end - first, PROT_READ);
}

void MappedFile::adviseSequential(bool inOrder) const
{
    if (size_ > 0)
        madvise(const_cast<char *>(data_), size_, inOrder ? MADV_SEQUENTIAL : MADV_NORMAL);
}

bool MappedFile::lostBytes() const
{
    return slot_ >= 0 && slots[slot_].lost.load(std::memory_order_acquire);
}

void MappedFile::release()
{
    // The handler must no longer answer for these addresses once they can be mapped anew.
    if (slot_ >= 0)
        freeSlot(slot_);
    if (data_)
        munmap(const_cast<char *>(data_), mapped_);
    data_ = nullptr;
    size_ = 0;
    spare_ = 0;
    mapped_ = 0;
    slot_ = -1;
}

} // namespace tl::reader
