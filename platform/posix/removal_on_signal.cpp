#include "platform/posix/removal_on_signal.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qz::platform {

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

// A signal handler can reach only static storage; this is the one name it may remove.
std::atomic<bool> held{false};       // a RemovalOnSignal owns the slot
std::atomic<bool> armed{false};      // the handler may read folderFd and name
int folderFd = -1;                   // written before armed is set, read after
std::array<char, NAME_MAX + 1> name; // likewise

static_assert(std::atomic<bool>::is_always_lock_free, "used in a signal handler");

extern "C" void RemoveAndReraise(int signal) {
    const int savedErrno = errno;
    if (armed.load(std::memory_order_acquire)) {
        ::unlinkat(folderFd, name.data(), 0);
    }
    // SA_RESETHAND put back the default action; the signal, blocked until this handler
    // returns, then ends the process as it would have without the handler.
    ::raise(signal);
    errno = savedErrno;
}

} // namespace

RemovalOnSignal::RemovalOnSignal(int folder, const std::string& fileName) {
    if (fileName.size() >= name.size() || held.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    held_ = true;
    folderFd = folder;
    std::memcpy(name.data(), fileName.c_str(), fileName.size() + 1);
    armed.store(true, std::memory_order_release);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0) {
            continue; // the program's own handling, or SIG_IGN, stays
        }
        struct sigaction ours {};
        ours.sa_handler = RemoveAndReraise;
        ours.sa_flags = static_cast<int>(SA_RESETHAND);
        sigemptyset(&ours.sa_mask);
        for (const int other : kSignals) {
            sigaddset(&ours.sa_mask, other); // one handler at a time
        }
        if (::sigaction(kSignals[i], &ours, nullptr) == 0) {
            installed_ |= 1u << i;
        }
    }
}

RemovalOnSignal::~RemovalOnSignal() {
    if (!held_) {
        return;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        if ((installed_ & (1u << i)) != 0) {
            struct sigaction standard {};
            standard.sa_handler = SIG_DFL;
            sigemptyset(&standard.sa_mask);
            ::sigaction(kSignals[i], &standard, nullptr);
        }
    }
    armed.store(false, std::memory_order_release);
    held.store(false, std::memory_order_release);
}

} // namespace qz::platform
