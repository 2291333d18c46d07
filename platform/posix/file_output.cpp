#include "platform/file_output.h"

#include "platform/posix/attributes.h"
#include "platform/posix/error_kind.h"
#include "platform/posix/removal_on_signal.h"
#include "platform/posix/write_file.h"
#include "platform/write_policy.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The Linux calls where the system has them, else what any POSIX system offers;
// QZ_POSIX_FALLBACK forces the latter, so that it is built and tested on Linux as well.
#if defined(__linux__) && !QZ_POSIX_FALLBACK
#define QZ_HAVE_PROC 1
#include <linux/magic.h>
#include <sys/vfs.h>
#else
#define QZ_HAVE_PROC 0
#endif
#if defined(O_PATH) && !QZ_POSIX_FALLBACK
#define QZ_HAVE_O_PATH 1
#else
#define QZ_HAVE_O_PATH 0
#endif
#if defined(O_TMPFILE) && QZ_HAVE_PROC
#define QZ_HAVE_O_TMPFILE 1 // named later through /proc/self/fd
#else
#define QZ_HAVE_O_TMPFILE 0
#endif
#if defined(FALLOC_FL_KEEP_SIZE) && !QZ_POSIX_FALLBACK
#define QZ_HAVE_FALLOCATE 1
#else
#define QZ_HAVE_FALLOCATE 0
#endif
#if __has_include(<sys/random.h>) && !QZ_POSIX_FALLBACK
#include <sys/random.h>
#endif
#if defined(GRND_NONBLOCK) && !QZ_POSIX_FALLBACK
#define QZ_HAVE_GETRANDOM 1
#else
#define QZ_HAVE_GETRANDOM 0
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
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

    bool IsOpen() const { return fd_ >= 0; }

    // Released without a check; then holding fd.
    void Reset(int fd) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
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

void WriteAllAt(int fd, std::string_view bytes, off_t offset) {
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

// Reads the first size bytes of the file; false when it may not be read.
std::optional<std::string> ReadAt(int fd, std::uint64_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EBADF) {
            return std::nullopt; // open for writing only
        }
        if (n < 0) {
            Fail(errno);
        }
        if (n == 0) {
            bytes.resize(done); // shorter than it was a moment ago
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

// A regular file written in place through its open descriptor.
class DescriptorInPlace final : public InPlaceFile {
public:
    explicit DescriptorInPlace(Descriptor& file) : file_(file) {}

    void Lock() override {
        // Concurrent exports leave one whole output here as well; released by the close.
        // Where the system has no locks, written regardless.
        while (::flock(file_.Fd(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }

    std::uint64_t Size() override {
        struct stat status {};
        if (::fstat(file_.Fd(), &status) != 0) {
            Fail(errno);
        }
        return static_cast<std::uint64_t>(status.st_size);
    }

    std::optional<std::string> Read(std::uint64_t size) override {
        return ReadAt(file_.Fd(), size);
    }

    bool Reserve([[maybe_unused]] std::uint64_t size) override {
#if QZ_HAVE_FALLOCATE
        int result;
        do {
            result = ::fallocate(file_.Fd(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            return true;
        }
        if (errno != EOPNOTSUPP && errno != ENOSYS) {
            Fail(errno); // a full disk or a quota: nothing has changed
        }
#endif
        return false;
    }

    void WriteAt(std::string_view bytes, std::uint64_t offset) override {
        WriteAllAt(file_.Fd(), bytes, static_cast<off_t>(offset));
    }

    void SetLength(std::uint64_t length) override {
        if (::ftruncate(file_.Fd(), static_cast<off_t>(length)) != 0) {
            Fail(errno);
        }
    }

    void Close() override {
        if (!file_.IsOpen()) {
            Fail(EBADF);
        }
        if (::fsync(file_.Fd()) != 0 && errno != EINVAL) {
            Fail(errno);
        }
        file_.Close();
    }

private:
    Descriptor& file_;
};

// Opens path for writing; a FIFO without a reader fails at once (ENXIO) instead of
// waiting for one, and the descriptor blocks again once open, as the writes expect.
int OpenForWriting(const char* path, int flags) {
    const int fd = OpenAt(AT_FDCWD, path, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
    }
    return fd;
}

// Writing in place, as for a device: create or empty the file, then write. A failure leaves
// what was written before it.
void WriteInPlace(const std::string& path, const Fill& fill) {
    Descriptor file(OpenForWriting(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC));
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

bool AllDigits(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

#if QZ_HAVE_PROC
// The number of a link of /proc that stands for one of this process's own open descriptors
// (/proc/self/fd/N, /proc/thread-self/fd/N, and so /dev/stdout and /dev/fd/N).
std::optional<int> OwnDescriptorOf(const std::string& link) {
    const std::string number = NameOf(link);
    if (!AllDigits(number)) {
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
    struct statfs system {};
    return ::statfs(FolderOf(link).c_str(), &system) == 0 &&
           system.f_type == static_cast<decltype(system.f_type)>(PROC_SUPER_MAGIC);
}
#else
// Without /proc to ask, the names of the process's own descriptors that systems give
// them: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N.
std::optional<int> OwnDescriptorOf(const std::string& link) {
    int fd = -1;
    if (link == "/dev/stdin" || link == "/dev/stdout" || link == "/dev/stderr") {
        fd = link == "/dev/stdin" ? 0 : link == "/dev/stdout" ? 1 : 2;
    } else {
        for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
            if (link.starts_with(folder) &&
                AllDigits(std::string_view(link).substr(folder.size()))) {
                fd = std::stoi(link.substr(folder.size()));
            }
        }
    }
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
        return std::nullopt;
    }
    return fd;
}

bool IsDescriptorLink(const std::string& link) {
    return link.starts_with("/dev/") || link.starts_with("/proc/");
}
#endif

// A symbolic link in a sticky folder that everyone may write is followed only when it
// belongs to the user or to the folder's owner, whatever fs.protected_symlinks says: else
// anyone could point the export at the user's files.
bool MayFollow(const std::string& link, const struct stat& status) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) {
        return true; // the walk on reports what is wrong with the folder
    }
    if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) {
        return true;
    }
    const uid_t me = ::geteuid();
    return status.st_uid == me || status.st_uid == folder.st_uid;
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
        if (!MayFollow(current, status)) {
            Fail(EACCES, Step::Create);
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
#if QZ_HAVE_O_PATH
    if (errno == EACCES) {
        fd = OpenAt(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
#elif defined(O_SEARCH)
    if (errno == EACCES) {
        fd = OpenAt(AT_FDCWD, path.c_str(), O_SEARCH | O_DIRECTORY | O_CLOEXEC);
    }
#endif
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
#if QZ_HAVE_GETRANDOM
    const bool random = ::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) ==
                        static_cast<ssize_t>(bytes.size());
#else
    const bool random = false;
#endif
    if (!random) {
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

#if QZ_HAVE_PROC
// The start of process pid ("self" for this one) as /proc tells it: the first eight
// letters of the boot's id, "x", and the start time in clock ticks since the boot; empty
// when there is no such process.
std::string StartOf(const std::string& pid) {
    static const std::string boot = [] {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string id;
        std::getline(in, id);
        id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
        return id.substr(0, 8);
    }();
    std::ifstream in("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(in, line)) {
        return {};
    }
    // The name in parentheses may hold anything; field 22 is the 20th after it.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return {};
    }
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 0; i < 20 && fields >> field; ++i) {
    }
    if (field.empty() ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return {};
    }
    return boot + "x" + field;
}
#endif

// This process's part of a temporary name: its ID and its start (asked each time, as a
// forked child is another writer).
TemporaryOwner ThisWriter() {
    TemporaryOwner self;
    {
        self.pid = static_cast<std::uint64_t>(::getpid());
#if QZ_HAVE_PROC
        self.start = StartOf("self");
#endif
        if (self.start.empty()) {
            // Where no other process's start can be read, any will do: only the ID is checked.
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            self.start = std::to_string(now.tv_sec);
            self.start.insert(0, 1, 't');
        }
    }
    return self;
}

// Whether the writer of a temporary name may still run: the process of its ID with its
// start, or where that cannot be read, any process of its ID.
bool WriterMayRun(const TemporaryOwner& owner) {
    if (owner.pid == 0 || owner.pid > static_cast<std::uint64_t>(INT_MAX)) {
        return false;
    }
#if QZ_HAVE_PROC
    if (owner.start.size() > 9 && owner.start[8] == 'x') {
        const std::string now = StartOf(std::to_string(owner.pid));
        if (ThisWriter().start.compare(0, 8, owner.start, 0, 8) != 0) {
            return false; // written before the last boot
        }
        if (!now.empty()) {
            return now == owner.start;
        }
    }
#endif
    return ::kill(static_cast<pid_t>(owner.pid), 0) == 0 || errno == EPERM;
}

// Removes the user's own temporary files in the folder whose writers no longer run (left by
// a kill); never another writer's that still runs.
void RemoveLeftoversIn(int folder) {
    const int listed = ::dup(folder);
    if (listed < 0) {
        return;
    }
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    ::rewinddir(entries);
    const uid_t me = ::geteuid();
    RemoveLeftovers(
        [&](const std::function<void(std::string_view)>& each) {
            while (const dirent* entry = ::readdir(entries)) {
                if (entry->d_name[0] == '.') {
                    each(entry->d_name);
                }
            }
        },
        ".", WriterMayRun,
        [&](const std::string& name) {
            struct stat status {};
            if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(status.st_mode) && status.st_uid == me) {
                ::unlinkat(folder, name.c_str(), 0);
            }
        });
    ::closedir(entries);
}

// A hidden name beside the target: named after it so that one left by a kill is
// recognisable, with the writer's ID and start so that a later export can tell it a
// leftover, and short enough never to be the reason a name is too long.
std::string HiddenName(const std::string& target) {
    constexpr std::size_t kKeptBytes = 64;
    std::size_t keep = std::min(target.size(), kKeptBytes);
    while (keep > 0 && keep < target.size() &&
           (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) {
        --keep; // not inside a UTF-8 character
    }
    // Appended piece by piece: g++ 12 takes "." + string for an overlapping copy.
    std::string prefix(1, '.');
    prefix.append(target, 0, keep);
    prefix += '.';
    return TemporaryName(prefix, ThisWriter(), RandomText(6));
}

// Whether the new content may be an unnamed file: one that can be given a name later
// through its /proc link (linking the descriptor itself takes a privilege).
#if QZ_HAVE_O_TMPFILE
bool UnnamedFilesPossible(NewContent how) {
    return how == NewContent::Unnamed && ::access("/proc/self/fd", X_OK) == 0;
}
#endif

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
    int Create(const std::string& target, mode_t mode, [[maybe_unused]] NewContent how) {
#if QZ_HAVE_O_TMPFILE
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

// The new content of an existing file, beside it in its folder.
class PosixReplacement final : public Replacement {
public:
    PosixReplacement(const Folder& folder, Descriptor& old, const struct stat& status,
                     std::string name)
        : content_(folder.fd.Fd(), folder.syncable), old_(old), status_(status),
          name_(std::move(name)) {}

    // 0 or the error number of the creation.
    int Create(NewContent how) {
        const int error = content_.Create(name_, status_.st_mode & 0777, how);
        out_.emplace(content_.Fd());
        return error;
    }

    ByteOutput& Output() override { return *out_; }
    bool TakeOverAttributes() override {
        return TakeAttributesOf(old_.Fd(), status_, content_.Fd());
    }
    std::string Bytes() override { return content_.ReadBack(); }
    bool Commit() override {
        content_.Commit(name_, true);
        return true;
    }

private:
    NewFile content_;
    std::optional<DescriptorOutput> out_;
    Descriptor& old_;
    const struct stat& status_;
    std::string name_;
};

// An existing regular file, open for writing (and for reading where it may be read, so
// that a failed write in place can give its content back).
class PosixExisting final : public ExistingFile {
public:
    PosixExisting(std::string path, Descriptor& file, const struct stat& status, NewContent how)
        : path_(std::move(path)), file_(file), status_(status), how_(how), inPlace_(file) {}

    bool MustStayInPlace() override {
        if (status_.st_nlink > 1) {
            return true; // so that every name of the file shows the new content
        }
        folder_.emplace(OpenFolder(FolderOf(path_)));
        return !FolderLetsReplace(folder_->fd.Fd(), status_);
    }

    std::unique_ptr<Replacement> NewReplacement() override {
        auto content = std::make_unique<PosixReplacement>(*folder_, file_, status_, NameOf(path_));
        if (const int error = content->Create(how_); error != 0) {
            if (error == EACCES || error == EPERM) {
                return nullptr;
            }
            Fail(error, Step::Create);
        }
        return content;
    }

    InPlaceFile& InPlace() override { return inPlace_; }

private:
    std::string path_;
    Descriptor& file_;
    const struct stat& status_;
    NewContent how_;
    DescriptorInPlace inPlace_;
    std::optional<Folder> folder_;
};

void ReplaceRegular(const std::string& path, const Fill& fill, NewContent how) {
    // The file's own permission decides first, as for a write in place: a read-only file
    // stays protected (a rename would replace it regardless of its mode). Opened without
    // O_TRUNC, so nothing changes yet; with O_CREAT, so that the system's checks for
    // creating (fs.protected_regular in sticky folders) apply as they did to a plain open.
    // The open descriptor is the fallback for writing in place.
    Descriptor file(OpenForWriting(path.c_str(), O_RDWR | O_CREAT));
    if (!file.IsOpen() && errno == EACCES) {
        file.Reset(OpenForWriting(path.c_str(), O_WRONLY | O_CREAT));
    }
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
    PosixExisting existing(path, file, old, how);
    WriteExisting(existing, fill);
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

// The targets as this system tells them apart; a plain file goes to the shared decisions
// (platform/write_policy.h):
// 1. Follow the links of the name (not those that stand for open descriptors; a link in a
//    sticky folder only when it is the user's or the folder owner's) to the name that is
//    to be created or replaced. A name of one of the process's own descriptors
//    (/dev/stdout, /dev/fd/N) is written through that descriptor, at its offset.
// 2. No file there: create the new content in the name's folder (the folder's own error
//    when that fails) with the mode of a new file, write, flush, give it the name.
// 3. A plain file there: open it for writing without emptying it (its own error when that
//    fails: a protected file stays protected), then WriteExisting.
// 4. Anything else (a folder, a device, a pipe, a name ending in '/'): open without waiting
//    for a reader, empty and write in place, as a plain open with O_TRUNC does; its error
//    when that fails.
// Before 2 and 3 the leftovers of writers that no longer run are removed from the folder.
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill,
               NewContent how) {
    const Target target = Resolve(path);
    if (target.kind == Target::Kind::Regular || target.kind == Target::Kind::Missing) {
        const int folder =
            OpenAt(AT_FDCWD, FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            RemoveLeftoversIn(folder);
            ::close(folder);
        }
    }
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
