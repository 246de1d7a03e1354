#include "MappingGuard.h"

#if defined(__linux__)
#include "LeaseBreakNotice.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace corvane {

#if defined(__linux__)

namespace {

enum SlotState : int
{
    Free,
    Claimed, // being filled in or emptied: the handler skips it
    Live,
};

// Only lock-free atomics are safe to read inside a signal handler.
struct GuardSlot
{
    std::atomic<int> state{Free};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::size_t> length{0};
    std::atomic<bool> damaged{false};
};
static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<std::uintptr_t>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// A window keeps one capture mapped, a few more while a new one replaces it; a mapping that
// finds no free slot is not made.
constexpr int slotCount = 32;
GuardSlot slots[slotCount];

std::mutex installMutex;
struct sigaction previousAction = {};
std::uintptr_t pageSize = 4096;

void onSigbus(int signal, siginfo_t* info, void* context);

bool guardInstalled()
{
    struct sigaction current = {};
    return sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0 &&
           current.sa_sigaction == &onSigbus;
}

// Puts zeros over the lost page of a guarded mapping; false when `address` lies in none.
bool replaceLostPage(std::uintptr_t address)
{
    for (GuardSlot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != Live)
            continue;
        const std::uintptr_t begin = slot.begin.load(std::memory_order_relaxed);
        if (address < begin || address - begin >= slot.length.load(std::memory_order_relaxed))
            continue;
        // mmap is a plain system call: safe here, though POSIX does not list it.
        void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
        if (mmap(page, pageSize, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) ==
            MAP_FAILED)
            return false;
        slot.damaged.store(true);
        announceLeaseBreak(); // the window says so
        return true;
    }
    return false;
}

void onSigbus(int signal, siginfo_t* info, void* /*context*/)
{
    const int saved = errno;
    // A positive code is a fault of this process's own access; others were sent by a program.
    const bool fault = info && info->si_code > 0;
    if (fault && replaceLostPage(reinterpret_cast<std::uintptr_t>(info->si_addr))) {
        errno = saved;
        return;
    }
    // Not a guarded page: the handling from before. A fault happens again when this returns;
    // a sent signal is sent again, and arrives once this handler has returned.
    sigaction(SIGBUS, &previousAction, nullptr);
    if (!fault)
        raise(signal);
    errno = saved;
}

} // namespace

bool installMappingGuard()
{
    const std::lock_guard lock(installMutex);
    if (guardInstalled())
        return true;
    pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    struct sigaction action = {};
    action.sa_sigaction = &onSigbus;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    struct sigaction previous = {};
    if (sigaction(SIGBUS, &action, &previous) != 0)
        return false;
    previousAction = previous;
    return guardInstalled(); // a sanitizer may keep its own handler in place
}

int guardMapping(const void* begin, std::size_t length)
{
    // Without the handler, a writer that cuts the file short would end the process.
    if (!guardInstalled())
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Claimed))
            continue;
        slots[i].begin.store(reinterpret_cast<std::uintptr_t>(begin));
        slots[i].length.store(length);
        slots[i].damaged.store(false);
        slots[i].state.store(Live, std::memory_order_release);
        return i;
    }
    return -1;
}

bool mappingDamaged(int slot)
{
    return slot >= 0 && slot < slotCount && slots[slot].damaged.load();
}

void unguardMapping(int slot)
{
    if (slot < 0 || slot >= slotCount)
        return;
    slots[slot].state.store(Claimed);
    slots[slot].length.store(0);
    slots[slot].state.store(Free, std::memory_order_release);
}

#else

bool installMappingGuard()
{
    return false;
}

int guardMapping(const void*, std::size_t)
{
    return -1;
}

bool mappingDamaged(int)
{
    return false;
}

void unguardMapping(int) {}

#endif

} // namespace corvane
