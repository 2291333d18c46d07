#include "platform/file_output.h"

#include "platform/posix/attributes.h"
#include "platform/posix/error_kind.h"
#include "platform/posix/removal_on_signal.h"
#include "platform/posix/write_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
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

// Bytes kept in memory, for a write in place that must know its size before it starts.
class MemoryOutput final : public ByteOutput {
public:
    void Write(std::string_view bytes) override { bytes_.append(bytes); }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

void WriteAt(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(errno);
        }
        if (written == 0) {
            Fail(EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
}

// Makes room for the bytes in the file without changing a byte of it, so that a full disk
// or a quota is found while the old content is still whole.
void Reserve(int fd, off_t oldSize, std::string_view bytes) {
    const auto size = static_cast<off_t>(bytes.size());
#ifdef __linux__
    int result;
    do {
        result = ::fallocate(fd, 0, 0, size);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        return;
    }
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        Fail(errno);
    }
#endif
    // No reservation on this file system: the part beyond the old end is written first,
    // and taken off again when it does not fit. Overwriting the old bytes needs no new room
    // (except on file systems that copy on write, and those reserve).
    if (size > oldSize) {
        try {
            WriteAt(fd, bytes.substr(static_cast<std::size_t>(oldSize)), oldSize);
        } catch (...) {
            (void)!::ftruncate(fd, oldSize);
            throw;
        }
    }
}

// A regular file written in place with bytes: room reserved, written from the start, cut
// to the new length, flushed. Running out of room leaves the old content whole; a later
// failure (an I/O error) leaves a mixture, which nothing avoids for a file that cannot be
// replaced.
void Overwrite(Descriptor& file, std::string_view bytes) {
    // One such writer at a time, so that concurrent exports leave one whole output here as
    // well; released by the close. Where the system has no locks, written regardless.
    while (::flock(file.Fd(), LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat status {};
    if (::fstat(file.Fd(), &status) != 0) {
        Fail(errno);
    }
    if (!bytes.empty()) {
        Reserve(file.Fd(), status.st_size, bytes);
    }
    WriteAt(file.Fd(), bytes, 0);
    if (::ftruncate(file.Fd(), static_cast<off_t>(bytes.size())) != 0) {
        Fail(errno);
    }
    if (::fsync(file.Fd()) != 0 && errno != EINVAL) {
        Fail(errno);
    }
    file.Close();
}

// The same with fill's bytes, gathered first: an exception out of fill touches nothing.
void OverwriteWith(Descriptor& file, const Fill& fill) {
    MemoryOutput bytes;
    fill(bytes);
    Overwrite(file, bytes.Bytes());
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
    enum class Kind { Missing, Regular, InPlace, OwnDescriptor } kind;
    std::string path; // the name to create or replace; the given path for InPlace
    int fd = -1;      // for OwnDescriptor
};

// The number of a link of /proc that stands for one of this process's own open descriptors
// (/proc/self/fd/N, /proc/thread-self/fd/N, and so /dev/stdout and /dev/fd/N).
std::optional<int> OwnDescriptorOf(const std::string& link) {
    const std::string number = NameOf(link);
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto real = [](const std::string& path) {
        std::array<char, PATH_MAX> text{};
        return ::realpath(path.c_str(), text.data()) != nullptr ? std::string(text.data())
                                                                : std::string();
    };
    const std::string folder = real(FolderOf(link));
    // As /proc names this process, which in another PID namespace is not getpid().
    if (folder.empty() ||
        (folder != real("/proc/self") + "/fd" && folder != real("/proc/thread-self") + "/fd")) {
        return std::nullopt;
    }
    const int fd = std::stoi(number);
    if (::fcntl(fd, F_GETFD) < 0) {
        return std::nullopt;
    }
    return fd;
}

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
        if (S_ISLNK(status.st_mode) && IsDescriptorLink(current)) {
            if (const auto fd = OwnDescriptorOf(current)) {
                return {Target::Kind::OwnDescriptor, path, *fd};
            }
            return {Target::Kind::InPlace, path};
        }
        if (!S_ISLNK(status.st_mode) || links == kMaxLinks) {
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

// A hidden name beside the target: named after it so that one left by a crash is
// recognisable, and short enough never to be the reason a name is too long.
std::string HiddenName(const std::string& target) {
    constexpr std::size_t kKeptBytes = 64;
    std::size_t keep = std::min(target.size(), kKeptBytes);
    while (keep > 0 && keep < target.size() &&
           (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) {
        --keep; // not inside a UTF-8 character
    }
    // Appended piece by piece: g++ 12 takes "." + string for an overlapping copy.
    std::string name(1, '.');
    name.append(target, 0, keep);
    name += '.';
    name += RandomText(6);
    name += ".tmp";
    return name;
}

// Whether the new content may be an unnamed file: one that can be given a name later
// through its /proc link (linking the descriptor itself takes a privilege).
bool UnnamedFilesPossible([[maybe_unused]] NewContent how) {
#ifdef O_TMPFILE
    return how == NewContent::Unnamed && ::access("/proc/self/fd", X_OK) == 0;
#else
    return false;
#endif
}

// The new content of the target, in the target's folder so that a rename can replace it.
// Unnamed while it is written where the system allows, so that a kill leaves nothing;
// otherwise a hidden name that SIGTERM, SIGINT and SIGHUP remove. Removed unless Commit
// gave it the target's name.
class NewFile {
public:
    NewFile(int folder, bool syncFolder) : folder_(folder), syncFolder_(syncFolder) {}
    ~NewFile() { Discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates the file with the mode it is to have (the umask or the folder's default ACL
    // take from it as for any new file); 0 or the error number.
    int Create(const std::string& target, mode_t mode, NewContent how) {
#ifdef O_TMPFILE
        if (UnnamedFilesPossible(how)) {
            fd_ = OpenAt(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
            if (fd_ >= 0) {
                return 0;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR) { // EISDIR: a kernel without them
                return errno;
            }
        }
#endif
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = HiddenName(target);
            removal_.emplace(folder_, name);
            fd_ = OpenAt(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                         mode);
            if (fd_ >= 0) {
                name_ = std::move(name);
                return 0;
            }
            const int error = errno;
            removal_.reset(); // someone else's name, or none
            if (error != EEXIST) {
                return error;
            }
        }
        return EEXIST;
    }

    int Fd() const {
        return fd_;
    }

    // What was written, for writing it in place instead.
    std::string ReadBack() const {
        struct stat status {};
        if (::fstat(fd_, &status) != 0) {
            Fail(errno);
        }
        std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                Fail(n < 0 ? errno : EIO);
            }
            done += static_cast<std::size_t>(n);
        }
        return bytes;
    }

    void Discard() {
        if (fd_ >= 0) {
            ::close(std::exchange(fd_, -1));
        }
        if (!name_.empty()) {
            ::unlinkat(folder_, name_.c_str(), 0);
            name_.clear();
        }
        removal_.reset();
    }

    // Flushes the bytes to the disk, then gives the file the target's name. replace: over
    // the file there; else as a new name, unless another writer created it meanwhile.
    // Readers see the old file or the new one, never a mixture.
    void Commit(const std::string& target, bool replace) {
        // EINVAL: a file system without sync; the rename still replaces atomically.
        if (::fsync(fd_) != 0 && errno != EINVAL) {
            Fail(errno);
        }
        if (name_.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            if (!replace) {
                if (Link(self, target) == 0) {
                    Finish();
                    return;
                }
                if (errno != EEXIST) {
                    Fail(errno);
                }
                // Another writer created it meanwhile: replaced, as by the last of them.
            }
            // A name only now, for the rename, the one way to replace a file at once.
            for (int attempt = 0;; ++attempt) {
                std::string name = HiddenName(target);
                removal_.emplace(folder_, name);
                if (Link(self, name) == 0) {
                    name_ = std::move(name);
                    break;
                }
                const int error = errno;
                removal_.reset();
                if (error != EEXIST || attempt == 100) {
                    Fail(error);
                }
            }
        }
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0 && errno != EINTR) {
            Fail(errno);
        }
        if (::renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0) {
            Fail(errno);
        }
        name_.clear();
        Finish();
    }

private:
    int Link(const std::string& self, const std::string& name) const {
        return ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
    }

    void Finish() {
        removal_.reset();
        if (fd_ >= 0) {
            ::close(std::exchange(fd_, -1)); // flushed and named; nothing more to tell
        }
        if (syncFolder_) {
            ::fsync(folder_); // makes the new name last; the file is complete either way
        }
    }

    int folder_;
    bool syncFolder_;
    int fd_ = -1;
    std::string name_; // while it has a name of its own
    std::optional<RemovalOnSignal> removal_;
};

void ReplaceRegular(const std::string& path, const Fill& fill, NewContent how) {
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
    if (old.st_nlink > 1) {
        OverwriteWith(file, fill); // so that every name of the file shows the new content
        return;
    }
    Folder folder = OpenFolder(FolderOf(path));
    if (!FolderLetsReplace(folder.fd.Fd(), old)) {
        OverwriteWith(file, fill);
        return;
    }
    NewFile content(folder.fd.Fd(), folder.syncable);
    if (const int error = content.Create(NameOf(path), old.st_mode & 0777, how); error != 0) {
        if (error == EACCES || error == EPERM) {
            OverwriteWith(file, fill); // the folder is closed to new files, the file is not
            return;
        }
        Fail(error, Step::Create);
    }
    DescriptorOutput out(content.Fd());
    fill(out);
    if (!TakeAttributesOf(file.Fd(), old, content.Fd())) {
        // The new file cannot be what the old one was (owner, group, ACL, mode): the old
        // one takes the bytes instead.
        const std::string bytes = content.ReadBack();
        content.Discard();
        Overwrite(file, bytes);
        return;
    }
    content.Commit(NameOf(path), true);
}

void CreateNew(const std::string& path, const Fill& fill, NewContent how) {
    Folder folder = OpenFolder(FolderOf(path));
    NewFile content(folder.fd.Fd(), folder.syncable);
    // 0666 as for any new file: the umask or the folder's default ACL take from it.
    if (const int error = content.Create(NameOf(path), 0666, how); error != 0) {
        Fail(error, Step::Create); // the folder's error: missing, not writable, full
    }
    DescriptorOutput out(content.Fd());
    fill(out);
    content.Commit(NameOf(path), false);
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
//    that is to be created or replaced. A name of one of the process's own descriptors
//    (/dev/stdout, /dev/fd/N) is written through that descriptor, at its offset.
// 2. No file there: create the new content in the name's folder (the folder's own error
//    when that fails) with the mode of a new file, write, flush, give it the name.
// 3. A plain file there: open it for writing without emptying it (its own error when that
//    fails: a protected file stays protected). Write in place when it has several links,
//    when the folder refuses new files or renaming over this one, or when the new file
//    cannot take its owner, group, attributes and mode; otherwise write the new content,
//    give it those, flush, rename.
// 4. Anything else (a folder, a device, a pipe, a name ending in '/'): open, empty and
//    write in place, as a plain open with O_TRUNC does; its error when that fails.
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill,
               NewContent how) {
    const Target target = Resolve(path);
    switch (target.kind) {
    case Target::Kind::Regular:
        ReplaceRegular(target.path, fill, how);
        break;
    case Target::Kind::Missing:
        CreateNew(target.path, fill, how);
        break;
    case Target::Kind::InPlace:
        WriteInPlace(target.path, fill);
        break;
    case Target::Kind::OwnDescriptor: {
        DescriptorOutput out(target.fd); // at its offset, as its opener left it
        fill(out);
        break;
    }
    }
}

void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill) {
    WriteFile(path, fill, NewContent::Unnamed);
}

} // namespace qz::platform
