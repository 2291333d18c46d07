/*
 * Forwards each method straight to the POSIX call of its name, with no retry or errno handling of
 * its own, so that a test can replace single calls through the virtual table while the writer
 * keeps the real calls' results and errno.
 */
#include "platform/posix/system_calls.h"

#include <cerrno>
#include <cstdio>
#include <sys/file.h>
#include <unistd.h>

namespace qz::platform {

int SystemCalls::OpenAt(int folder, const char* path, int flags, mode_t mode) {
    return ::openat(folder, path, flags, mode);
}

int SystemCalls::Close(int fd) {
    return ::close(fd);
}

// F_DUPFD_CLOEXEC gives the lowest free descriptor at or above 0, with close-on-exec set on the
// copy, unlike plain dup.
int SystemCalls::Dup(int fd) {
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

ssize_t SystemCalls::Write(int fd, const void* bytes, std::size_t size) {
    return ::write(fd, bytes, size);
}

ssize_t SystemCalls::PWrite(int fd, const void* bytes, std::size_t size, off_t offset) {
    return ::pwrite(fd, bytes, size, offset);
}

ssize_t SystemCalls::PRead(int fd, void* bytes, std::size_t size, off_t offset) {
    return ::pread(fd, bytes, size, offset);
}

int SystemCalls::FStat(int fd, struct stat* status) {
    return ::fstat(fd, status);
}

int SystemCalls::FStatAt(int folder, const char* path, struct stat* status, int flags) {
    return ::fstatat(folder, path, status, flags);
}

ssize_t SystemCalls::ReadLinkAt(int folder, const char* path, char* text, std::size_t size) {
    return ::readlinkat(folder, path, text, size);
}

int SystemCalls::FTruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

int SystemCalls::FSync(int fd) {
    return ::fsync(fd);
}

// FALLOC_FL_KEEP_SIZE reserves blocks up to length without changing the size the file reports.
// Without that flag, or with QZ_POSIX_FALLBACK set, callers get EOPNOTSUPP.
int SystemCalls::Reserve([[maybe_unused]] int fd, [[maybe_unused]] off_t length) {
#if defined(FALLOC_FL_KEEP_SIZE) && !QZ_POSIX_FALLBACK
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
#else
    errno = EOPNOTSUPP;
    return -1;
#endif
}

int SystemCalls::Flock(int fd, int operation) {
    return ::flock(fd, operation);
}

int SystemCalls::LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

int SystemCalls::RenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
    return ::renameat(fromFolder, from, toFolder, to);
}

int SystemCalls::UnlinkAt(int folder, const char* path, int flags) {
    return ::unlinkat(folder, path, flags);
}

// A failed getrlimit is read as no limit.
rlim_t SystemCalls::FileSizeLimit() {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

// A function-local static, built once on first use.
SystemCalls& RealSystemCalls() {
    static SystemCalls calls; // no state: the system's own
    return calls;
}

} // namespace qz::platform
