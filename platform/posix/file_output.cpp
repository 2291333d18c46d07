#include "platform/file_output.h"

#include "platform/posix/error_kind.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace qz::platform {

FailureKind KindOfErrno(int errorNumber, bool creating) {
    switch (errorNumber) {
    case ENOENT:
        return creating ? FailureKind::PathNotFound : FailureKind::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return FailureKind::PathNotFound;
    case EMFILE:
    case ENFILE:
        return FailureKind::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: // a folder given as the file
        return FailureKind::AccessDenied;
    default:
        return FailureKind::Other;
    }
}

namespace {

using Fill = std::function<void(ByteOutput&)>;

enum class Step { Create, Other };

[[noreturn]] void Fail(int errorNumber, Step step = Step::Other) {
    throw InOutError(KindOfErrno(errorNumber, step == Step::Create), errorNumber);
}

int OpenAt(int folder, const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(folder, path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// An owned descriptor: closed by Close, checked, or else released without a check when an
// earlier step failed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    void Close() {
        const int fd = std::exchange(fd_, -1); // released by close() whatever it reports
        if (::close(fd) != 0 && errno != EINTR) {
            Fail(errno);
        }
    }

private:
    int fd_;
};

// The folder part and the last part of a path that does not end in '/'.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writing in place, as for a device: create or empty the file, then write. A failure leaves
// what was written before it.
void WriteInPlace(const std::string& path, const Fill& fill) {
    Descriptor file(OpenAt(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.IsOpen()) {
        Fail(errno, Step::Create);
    }
    DescriptorOutput out(file.Fd());
    fill(out);
    file.Close();
}

// The same through a file already open for writing.
void WriteThrough(Descriptor& file, const Fill& fill) {
    if (::ftruncate(file.Fd(), 0) != 0) {
        Fail(errno);
    }
    DescriptorOutput out(file.Fd());
    fill(out);
    file.Close();
}

// What a path names once its links are followed.
struct Target {
    enum class Kind { Missing, Regular, InPlace } kind;
    std::string path; // the name to create or replace; the given path for InPlace
};

// A link of /proc (/dev/stdout, /dev/fd/1 and their targets) stands for an open
// descriptor, not for a name: its text may be "pipe:[123]" or name a deleted file, and a
// file reached through it is someone's open output (a shell's redirection), which only
// writing in place keeps.
bool IsDescriptorLink(const std::string& link) {
#ifdef __linux__
    struct statfs system {};
    return ::statfs(FolderOf(link).c_str(), &system) == 0 &&
           system.f_type == static_cast<decltype(system.f_type)>(PROC_SUPER_MAGIC);
#else
    return link.starts_with("/dev/"); // where such links live elsewhere
#endif
}

// Follows the links of the last part of path one by one, so that a dangling link names
// the file it will lead to (realpath() gives up there). The folders on the way are left to
// the system: renaming within the folder of the final name replaces the right file.
Target Resolve(const std::string& path) {
    // "" and a name ending in '/' name no file; the in-place open reports them as before.
    if (path.empty() || path.back() == '/') {
        return {Target::Kind::InPlace, path};
    }
    constexpr int kMaxLinks = 40; // as the system's own limit; beyond it open() says ELOOP
    std::string current = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                // A link whose text ends in '/' names a folder: the in-place open says so.
                return current.back() == '/' ? Target{Target::Kind::InPlace, path}
                                             : Target{Target::Kind::Missing, current};
            }
            Fail(errno, Step::Create);
        }
        if (S_ISREG(status.st_mode)) {
            return {Target::Kind::Regular, current};
        }
        if (!S_ISLNK(status.st_mode) || links == kMaxLinks || IsDescriptorLink(current)) {
            return {Target::Kind::InPlace, path};
        }
        if (links == 0) {
            // Whether the links may be followed is the system's decision, as for an open: a
            // link that another user planted in a sticky folder (fs.protected_symlinks) is
            // refused there, and reading its text must not get round that.
            const int probe = OpenAt(AT_FDCWD, path.c_str(), O_PATH | O_CLOEXEC);
            if (probe >= 0) {
                ::close(probe);
            } else if (errno == EACCES) {
                Fail(errno, Step::Create);
            }
        }
        std::array<char, PATH_MAX> text{};
        const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
        if (length < 0) {
            Fail(errno, Step::Create);
        }
        if (static_cast<std::size_t>(length) == text.size()) {
            Fail(ENAMETOOLONG, Step::Create);
        }
        const std::string_view content(text.data(), static_cast<std::size_t>(length));
        const auto slash = current.rfind('/');
        current = content.starts_with('/') || slash == std::string::npos
                      ? std::string(content)
                      : current.substr(0, slash + 1) + std::string(content);
    }
}

// The folder that holds the final name, open for the *at() calls, and for fsync() when it
// may be read (a folder with search and write but no read permission is opened as a path
// only and not synced).
struct Folder {
    Descriptor fd;
    bool syncable;
};

Folder OpenFolder(const std::string& path) {
    int fd = OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        return {Descriptor(fd), true};
    }
    if (errno == EACCES) {
        fd = OpenAt(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
        Fail(errno, Step::Create);
    }
    return {Descriptor(fd), false};
}

// In a sticky folder (such as /tmp) only root and the owners of the file or the folder may
// rename over a file; anyone else may still write a file that allows it.
bool FolderLetsReplace(int folder, const struct stat& file) {
    struct stat status {};
    if (::fstat(folder, &status) != 0 || (status.st_mode & S_ISVTX) == 0) {
        return true; // when in doubt the rename itself tells
    }
    const uid_t me = ::geteuid();
    return me == 0 || file.st_uid == me || status.st_uid == me;
}

// The process's umask. /proc/self/status shows it without changing it; umask() can only be
// read by setting it, and for that moment a file that another thread (a Qt thread) creates
// would get the temporary mask. Where /proc does not tell, the temporary mask is 077, so
// such a file is at worst too private, never too open.
mode_t CurrentUmask() {
    const int fd = OpenAt(AT_FDCWD, "/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        std::array<char, 4096> buffer{}; // the umask is on the second line
        std::size_t size = 0;
        while (size < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + size, buffer.size() - size);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            size += static_cast<std::size_t>(n);
        }
        ::close(fd);
        const std::string_view status(buffer.data(), size);
        constexpr std::string_view kField = "\nUmask:\t";
        if (auto at = status.find(kField); at != std::string_view::npos) {
            mode_t mask = 0;
            bool any = false;
            for (at += kField.size(); at < status.size() && status[at] >= '0' && status[at] <= '7';
                 ++at) {
                mask = static_cast<mode_t>((mask << 3) | static_cast<mode_t>(status[at] - '0'));
                any = true;
            }
            if (any) {
                return mask & 0777;
            }
        }
    }
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// Characters of the hidden file's name that make it unique.
std::string RandomText(std::size_t length) {
    static constexpr std::string_view kAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::array<unsigned char, 16> bytes{};
    if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) !=
        static_cast<ssize_t>(bytes.size())) {
        // No entropy yet: time and process are unique enough, O_EXCL keeps it safe.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        auto seed = static_cast<std::uint64_t>(now.tv_nsec) ^
                    (static_cast<std::uint64_t>(::getpid()) << 32) ^
                    static_cast<std::uint64_t>(now.tv_sec);
        for (auto& byte : bytes) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            byte = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string text;
    for (std::size_t i = 0; i < length && i < bytes.size(); ++i) {
        text += kAlphabet[bytes[i] % kAlphabet.size()];
    }
    return text;
}

// The new file beside the target: hidden, named after the target so that one left by a
// crash is recognisable, and short enough never to be the reason a name is too long. It is
// removed unless Commit gave it the target's name.
class TemporaryFile {
public:
    explicit TemporaryFile(int folder) : folder_(folder) {}
    ~TemporaryFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (!name_.empty()) {
            ::unlinkat(folder_, name_.c_str(), 0);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file for its owner only (0600); 0 or the error number.
    int Create(const std::string& target) {
        constexpr std::size_t kKeptBytes = 64;
        std::size_t keep = std::min(target.size(), kKeptBytes);
        while (keep > 0 && keep < target.size() &&
               (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) {
            --keep; // not inside a UTF-8 character
        }
        // Appended piece by piece: g++ 12 takes "." + string for an overlapping copy.
        std::string stem(1, '.');
        stem.append(target, 0, keep);
        stem += '.';
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = stem;
            name += RandomText(6);
            name += ".tmp";
            fd_ = OpenAt(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                         0600);
            if (fd_ >= 0) {
                name_ = std::move(name);
                return 0;
            }
            if (errno != EEXIST) {
                return errno;
            }
        }
        return EEXIST;
    }

    int Fd() const { return fd_; }

    // Flushes the bytes to the disk, then gives the file the target's name; the rename is
    // atomic, so readers see the old file or the new one, never a mixture.
    void Commit(const std::string& target, bool syncFolder) {
        // EINVAL: a file system without sync; the rename still replaces atomically.
        if (::fsync(fd_) != 0 && errno != EINVAL) {
            Fail(errno);
        }
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && errno != EINTR) {
            Fail(errno);
        }
        if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) {
            Fail(errno);
        }
        name_.clear();
        if (syncFolder) {
            ::fsync(folder_); // makes the new name last; the file is complete either way
        }
    }

private:
    int folder_;
    int fd_ = -1;
    std::string name_;
};

// Writes fill's bytes into a new file beside the target and renames it over the target;
// mode and owner are set by finish before the rename (best effort: a file system such as
// FAT that cannot hold them must not make the export fail).
void WriteAndRename(Folder& folder, TemporaryFile& temporary, const std::string& target,
                    const Fill& fill, const std::function<void(int fd)>& finish) {
    DescriptorOutput out(temporary.Fd());
    fill(out);
    finish(temporary.Fd());
    temporary.Commit(NameOf(target), folder.syncable);
}

void ReplaceRegular(const std::string& path, const Fill& fill) {
    // The file's own permission decides first, as for a write in place: a read-only file
    // stays protected (a rename would replace it regardless of its mode). Opened without
    // O_TRUNC, so nothing changes yet; with O_CREAT, so that the system's checks for
    // creating (fs.protected_regular in sticky folders) apply as they did to a plain open.
    // The open descriptor is the fallback for writing in place.
    Descriptor file(
        OpenAt(AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.IsOpen()) {
        Fail(errno, Step::Create);
    }
    struct stat old {};
    if (::fstat(file.Fd(), &old) != 0) {
        Fail(errno);
    }
    if (!S_ISREG(old.st_mode)) {
        WriteThrough(file, fill); // swapped for something else since Resolve looked
        return;
    }
    Folder folder = OpenFolder(FolderOf(path));
    if (!FolderLetsReplace(folder.fd.Fd(), old)) {
        WriteThrough(file, fill);
        return;
    }
    TemporaryFile temporary(folder.fd.Fd());
    if (const int error = temporary.Create(NameOf(path)); error != 0) {
        if (error == EACCES || error == EPERM) {
            WriteThrough(file, fill); // the folder is closed to new files, the file is not
            return;
        }
        Fail(error, Step::Create);
    }
    WriteAndRename(folder, temporary, path, fill, [&old](int fd) {
        // Owner before mode: a change of owner clears the set-id bits. Only root may give
        // a file away; a member of the file's group may still keep the group.
        struct stat now {};
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
                ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
                // The new file stays its writer's, as after any save by rename.
            }
        }
        (void)::fchmod(fd, old.st_mode & 07777);
    });
}

void CreateNew(const std::string& path, const Fill& fill) {
    Folder folder = OpenFolder(FolderOf(path));
    TemporaryFile temporary(folder.fd.Fd());
    if (const int error = temporary.Create(NameOf(path)); error != 0) {
        Fail(error, Step::Create); // the folder's error: missing, not writable, full
    }
    WriteAndRename(folder, temporary, path, fill, [](int fd) {
        // The mode an ordinary create gives: 0666 less the umask. (A folder's default ACL,
        // which the system would apply instead, is not imitated.)
        (void)::fchmod(fd, 0666 & ~CurrentUmask());
    });
}

} // namespace

void DescriptorOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
        }
        if (written == 0) {
            Fail(EIO); // no progress and no error number: report it as such
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The order of the decisions, which another system's implementation follows as well:
// 1. Follow the links of the name (not those that stand for open descriptors) to the name
//    that is to be created or replaced.
// 2. No file there: create the hidden file in the name's folder (the folder's own error
//    when that fails), write, give it 0666 less the umask, flush, rename.
// 3. A plain file there: open it for writing without emptying it (its own error when that
//    fails: a protected file stays protected); write in place through that descriptor when
//    the folder refuses new files or renaming over this one; otherwise write the hidden
//    file, give it the old file's owner and mode, flush, rename.
// 4. Anything else (a folder, a device, a pipe, a name ending in '/'): open, empty and
//    write in place, as a plain open with O_TRUNC does; its error when that fails.
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill) {
    const Target target = Resolve(path);
    switch (target.kind) {
    case Target::Kind::Regular:
        ReplaceRegular(target.path, fill);
        break;
    case Target::Kind::Missing:
        CreateNew(target.path, fill);
        break;
    case Target::Kind::InPlace:
        WriteInPlace(target.path, fill);
        break;
    }
}

} // namespace qz::platform
