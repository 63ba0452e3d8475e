#include "reader/mappedfile.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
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

MappedFile::MappedFile(int fd, std::size_t size)
{
    if (size == 0)
        return;
    installHandler();
    void *p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    data_ = static_cast<const char *>(p);
    size_ = size;
    slot_ = claimSlot(data_, size_);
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
      slot_(std::exchange(other.slot_, -1))
{
}

MappedFile &MappedFile::operator=(MappedFile &&other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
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
        munmap(const_cast<char *>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    slot_ = -1;
}

} // namespace tl::reader
