#pragma once

#include <cstddef>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace qz::platform {

// The system calls of the file writer, one table: the real ones by default, replaced in
// tests that make single calls fail, write short or be interrupted. Each returns and sets
// errno as the call of its name does.
class SystemCalls {
public:
    SystemCalls() = default;
    virtual ~SystemCalls() = default;
    SystemCalls(const SystemCalls&) = delete;
    SystemCalls& operator=(const SystemCalls&) = delete;

    virtual int OpenAt(int folder, const char* path, int flags, mode_t mode);
    virtual int Close(int fd);
    virtual int Dup(int fd);
    virtual ssize_t Write(int fd, const void* bytes, std::size_t size);
    virtual ssize_t PWrite(int fd, const void* bytes, std::size_t size, off_t offset);
    virtual ssize_t PRead(int fd, void* bytes, std::size_t size, off_t offset);
    virtual int FStat(int fd, struct stat* status);
    virtual int FStatAt(int folder, const char* path, struct stat* status, int flags);
    virtual ssize_t ReadLinkAt(int folder, const char* path, char* text, std::size_t size);
    virtual int FTruncate(int fd, off_t length);
    virtual int FSync(int fd);
    // fallocate(FALLOC_FL_KEEP_SIZE) where the system has it; else -1 with EOPNOTSUPP.
    virtual int Reserve(int fd, off_t length);
    virtual int Flock(int fd, int operation);
    virtual int LinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    virtual int RenameAt(int fromFolder, const char* from, int toFolder, const char* to);
    virtual int UnlinkAt(int folder, const char* path, int flags);
    // The largest file this process may write (RLIMIT_FSIZE); RLIM_INFINITY without one.
    virtual rlim_t FileSizeLimit();
};

// The system's own calls.
SystemCalls& RealSystemCalls();

} // namespace qz::platform
