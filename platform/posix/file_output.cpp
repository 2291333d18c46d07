#include "platform/file_output.h"

#include "platform/posix/attributes.h"
#include "platform/posix/error_kind.h"
#include "platform/posix/removal_on_signal.h"
#include "platform/posix/system_calls.h"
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

// A call again for as long as a signal interrupts it.
template <typename Call> auto Retried(const Call& call) {
    auto result = call();
    while (result < 0 && errno == EINTR) {
        result = call();
    }
    return result;
}

int OpenAt(SystemCalls& os, int folder, const char* path, int flags, mode_t mode = 0) {
    return Retried([&] { return os.OpenAt(folder, path, flags | O_CLOEXEC, mode); });
}

// An owned descriptor: closed by Close, checked, or else released without a check when an
// earlier step failed.
class Descriptor {
public:
    Descriptor(SystemCalls& os, int fd) : os_(&os), fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            os_->Close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : os_(other.os_), fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset(std::exchange(other.fd_, -1));
        }
        return *this;
    }

    bool IsOpen() const { return fd_ >= 0; }

    // Released without a check; then holding fd.
    void Reset(int fd) {
        if (fd_ >= 0) {
            os_->Close(fd_);
        }
        fd_ = fd;
    }
    int Fd() const { return fd_; }

    // Released and checked. The number is gone whatever close() reports (EINTR included),
    // so a failure leaves nothing open here.
    void Close() {
        const int fd = std::exchange(fd_, -1);
        if (os_->Close(fd) != 0 && errno != EINTR) {
            Fail(errno);
        }
    }

private:
    SystemCalls* os_;
    int fd_;
};

// Every byte to the descriptor at its offset; a write that takes only part of its bytes is
// followed by one for the rest.
void WriteAll(SystemCalls& os, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = Retried([&] { return os.Write(fd, bytes.data(), bytes.size()); });
        if (written < 0) {
            Fail(errno);
        }
        if (written == 0) {
            Fail(EIO); // no progress and no error number: report it as such
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void WriteAllAt(SystemCalls& os, int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t written =
            Retried([&] { return os.PWrite(fd, bytes.data(), bytes.size(), offset); });
        if (written < 0) {
            Fail(errno);
        }
        if (written == 0) {
            Fail(EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
}

class CallsOutput final : public ByteOutput {
public:
    CallsOutput(SystemCalls& os, int fd) : os_(os), fd_(fd) {}
    void Write(std::string_view bytes) override { WriteAll(os_, fd_, bytes); }

private:
    SystemCalls& os_;
    int fd_;
};

// Reads the first size bytes of the file; nullopt when it may not be read.
std::optional<std::string> ReadAt(SystemCalls& os, int fd, std::uint64_t size) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = Retried([&] {
            return os.PRead(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        });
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
    DescriptorInPlace(SystemCalls& os, Descriptor& file) : os_(os), file_(file) {}

    void Lock() override {
        // Concurrent exports leave one whole output here as well; released by the close.
        // Where the system has no locks, written regardless.
        Retried([&] { return os_.Flock(file_.Fd(), LOCK_EX); });
    }

    std::uint64_t Size() override {
        struct stat status {};
        if (os_.FStat(file_.Fd(), &status) != 0) {
            Fail(errno);
        }
        return static_cast<std::uint64_t>(status.st_size);
    }

    void CheckLength(std::uint64_t length) override {
        const rlim_t limit = os_.FileSizeLimit();
        if (length > kMaxInPlaceSize ||
            (limit != RLIM_INFINITY && length > static_cast<std::uint64_t>(limit))) {
            Fail(EFBIG);
        }
    }

    std::optional<std::string> Read(std::uint64_t size) override {
        return ReadAt(os_, file_.Fd(), size);
    }

    bool Reserve(std::uint64_t size) override {
        if (Retried([&] { return os_.Reserve(file_.Fd(), static_cast<off_t>(size)); }) == 0) {
            return true;
        }
        if (errno != EOPNOTSUPP && errno != ENOSYS) {
            Fail(errno); // a full disk or a quota: nothing has changed
        }
        return false;
    }

    void WriteAt(std::string_view bytes, std::uint64_t offset) override {
        WriteAllAt(os_, file_.Fd(), bytes, static_cast<off_t>(offset));
    }

    void SetLength(std::uint64_t length) override {
        if (Retried([&] { return os_.FTruncate(file_.Fd(), static_cast<off_t>(length)); }) != 0) {
            Fail(errno);
        }
    }

    void Close() override {
        if (!file_.IsOpen()) {
            Fail(EBADF);
        }
        if (Retried([&] { return os_.FSync(file_.Fd()); }) != 0 && errno != EINVAL) {
            Fail(errno);
        }
        // A second number for the file, so that a failed close still leaves one to give the
        // old content back through (close() releases its number whatever it reports).
        Descriptor spare(os_, os_.Dup(file_.Fd()));
        if (!spare.IsOpen()) {
            Fail(errno);
        }
        try {
            file_.Close();
        } catch (const InOutError&) {
            file_ = std::move(spare);
            throw;
        }
    }

private:
    SystemCalls& os_;
    Descriptor& file_;
};

// Clears O_NONBLOCK of a descriptor opened with it: the writes expect to block.
int Blocking(SystemCalls& os, int fd) {
    if (fd >= 0) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            const int error = errno;
            os.Close(fd);
            errno = error;
            return -1;
        }
    }
    return fd;
}

// Opens name in folder for writing; a FIFO without a reader fails at once (ENXIO) instead
// of waiting for one.
int OpenForWriting(SystemCalls& os, int folder, const char* name, int flags) {
    return Blocking(os, OpenAt(os, folder, name, flags | O_NONBLOCK | O_NOCTTY, 0666));
}

// Writing through a descriptor, as for a device: what the open emptied, then written. A
// failure leaves what was written before it.
void WriteThrough(SystemCalls& os, Descriptor& file, const Fill& fill, bool empty) {
    if (empty && Retried([&] { return os.FTruncate(file.Fd(), 0); }) != 0) {
        Fail(errno);
    }
    CallsOutput out(os, file.Fd());
    fill(out);
    file.Close();
}

// A name the system must see whole: "" and a name ending in '/' name no file, and the
// open with O_TRUNC reports what is wrong with them as before.
void WriteInPlace(SystemCalls& os, const std::string& path, const Fill& fill) {
    Descriptor file(os, OpenForWriting(os, AT_FDCWD, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC));
    if (!file.IsOpen()) {
        Fail(errno, Step::Create);
    }
    WriteThrough(os, file, fill, false);
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A symbolic link in a sticky folder that everyone may write is followed only when it
// belongs to the user or to the folder's owner, whatever fs.protected_symlinks says: else
// anyone could point the export at the user's files.
bool MayFollow(SystemCalls& os, int folder, const struct stat& link) {
    struct stat status {};
    if (os.FStat(folder, &status) != 0) {
        Fail(errno, Step::Create);
    }
    if ((status.st_mode & S_ISVTX) == 0 || (status.st_mode & S_IWOTH) == 0) {
        return true;
    }
    const uid_t me = ::geteuid();
    return link.st_uid == me || link.st_uid == status.st_uid;
}

#if QZ_HAVE_PROC
// Whether the folder is of /proc, whose links stand for open descriptors, not for names:
// their text may be "pipe:[123]" or name a deleted file, and a file reached through one is
// someone's open output (a shell's redirection), which only writing in place keeps.
bool IsDescriptorFolder(int folder, const std::string& /*where*/) {
    struct statfs system {};
    return ::fstatfs(folder, &system) == 0 &&
           system.f_type == static_cast<decltype(system.f_type)>(PROC_SUPER_MAGIC);
}

// The number of a link of /proc that stands for one of this process's own open descriptors
// (/proc/self/fd/N, /proc/thread-self/fd/N, and so /dev/stdout and /dev/fd/N).
std::optional<int> OwnDescriptorOf(SystemCalls& os, int folder, const std::string& /*where*/,
                                   const std::string& name) {
    if (!AllDigits(name)) {
        return std::nullopt;
    }
    struct stat here {};
    if (os.FStat(folder, &here) != 0) {
        return std::nullopt;
    }
    // As /proc names this process, which in another PID namespace is not getpid().
    const auto same = [&](const char* path) {
        struct stat status {};
        return ::stat(path, &status) == 0 && status.st_dev == here.st_dev &&
               status.st_ino == here.st_ino;
    };
    if (!same("/proc/self/fd") && !same("/proc/thread-self/fd")) {
        return std::nullopt;
    }
    const int fd = std::stoi(name);
    if (::fcntl(fd, F_GETFD) < 0) {
        return std::nullopt;
    }
    return fd;
}
#else
// Without /proc to ask, the names that systems give the process's own descriptors:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N.
bool IsDescriptorFolder(int /*folder*/, const std::string& where) {
    return where.starts_with("/dev") || where.starts_with("/proc/");
}

std::optional<int> OwnDescriptorOf(SystemCalls& /*os*/, int /*folder*/, const std::string& where,
                                   const std::string& name) {
    const std::string link = where + "/" + name;
    int fd = -1;
    if (link == "/dev/stdin" || link == "/dev/stdout" || link == "/dev/stderr") {
        fd = link == "/dev/stdin" ? 0 : link == "/dev/stdout" ? 1 : 2;
    } else if ((where == "/dev/fd" || where == "/proc/self/fd") && AllDigits(name)) {
        fd = std::stoi(name);
    }
    if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) {
        return std::nullopt;
    }
    return fd;
}
#endif

// One part of a path as the folder holds it, a link not followed: its status and, where the
// system allows, a descriptor of that very entry (O_PATH), so that a link's owner and text
// are read of one link, and a folder is entered as it was checked.
struct Entry {
    Descriptor fd;
    struct stat status {};
};

#if QZ_HAVE_O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;
#elif defined(O_SEARCH)
constexpr int kFolderFlags = O_SEARCH | O_DIRECTORY;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY;
#endif

// nullopt with errno when there is none.
std::optional<Entry> Look(SystemCalls& os, int folder, const std::string& name) {
    Entry entry{Descriptor(os, -1)};
#if QZ_HAVE_O_PATH
    entry.fd.Reset(OpenAt(os, folder, name.c_str(), O_PATH | O_NOFOLLOW));
    if (!entry.fd.IsOpen()) {
        return std::nullopt;
    }
    if (os.FStat(entry.fd.Fd(), &entry.status) != 0) {
        Fail(errno, Step::Create);
    }
#else
    if (os.FStatAt(folder, name.c_str(), &entry.status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
#endif
    return entry;
}

// The text of the link found as entry; nullopt when the name holds another entry by now
// (then it is looked at again).
std::optional<std::string> LinkText(SystemCalls& os, int folder, const std::string& name,
                                    const Entry& entry) {
    std::array<char, PATH_MAX> text{};
#if QZ_HAVE_O_PATH
    const ssize_t length = os.ReadLinkAt(entry.fd.Fd(), "", text.data(), text.size());
#else
    const ssize_t length = os.ReadLinkAt(folder, name.c_str(), text.data(), text.size());
#endif
    if (length < 0) {
        Fail(errno, Step::Create);
    }
    if (static_cast<std::size_t>(length) == text.size()) {
        Fail(ENAMETOOLONG, Step::Create);
    }
#if !QZ_HAVE_O_PATH
    struct stat again {};
    if (os.FStatAt(folder, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 ||
        again.st_ino != entry.status.st_ino || again.st_dev != entry.status.st_dev ||
        again.st_uid != entry.status.st_uid) {
        return std::nullopt;
    }
#else
    static_cast<void>(folder);
    static_cast<void>(name);
#endif
    return std::string(text.data(), static_cast<std::size_t>(length));
}

// The folder named by entry, entered without following a link.
Descriptor Enter([[maybe_unused]] SystemCalls& os, int folder, const std::string& name,
                 Entry& entry) {
#if QZ_HAVE_O_PATH
    static_cast<void>(folder);
    static_cast<void>(name);
    return std::move(entry.fd); // a descriptor of the folder itself
#else
    static_cast<void>(entry);
    Descriptor inner(os, OpenAt(os, folder, name.c_str(), kFolderFlags | O_NOFOLLOW));
    if (!inner.IsOpen()) {
        Fail(errno, Step::Create);
    }
    return inner;
#endif
}

// The parts of a path, in the order they are walked from the back.
void PushParts(std::vector<std::string>& parts, std::string_view text) {
    std::vector<std::string> ahead;
    std::size_t at = 0;
    while (at <= text.size()) {
        const auto slash = std::min(text.find('/', at), text.size());
        const std::string_view part = text.substr(at, slash - at);
        if (!part.empty() && part != ".") {
            ahead.emplace_back(part);
        }
        at = slash + 1;
    }
    parts.insert(parts.end(), ahead.rbegin(), ahead.rend());
}

// What a path names, reached one part at a time from the root or the working folder: each
// part is looked at without following a link, a link is followed by reading its text (only
// when MayFollow allows it), and the final name is opened relative to the folder's
// descriptor without following a link, so a link swapped in after a check is never
// followed by the system. The folders' own descriptors then serve every later step.
struct Target {
    enum class Kind { Missing, Regular, Other, OwnDescriptor } kind;
    Descriptor folder; // the folder of name
    std::string name;
    Descriptor file; // Regular: open for writing, not emptied; Other: open and emptied
    int ownFd = -1;
};

Target Resolve(SystemCalls& os, const std::string& path) {
    if (path.size() >= PATH_MAX) {
        Fail(ENAMETOOLONG, Step::Create);
    }
    const auto root = [&](bool absolute) {
        Descriptor fd(os, OpenAt(os, AT_FDCWD, absolute ? "/" : ".", kFolderFlags));
        if (!fd.IsOpen()) {
            Fail(errno, Step::Create);
        }
        return fd;
    };
#if !QZ_HAVE_PROC
    // Without /proc to ask, the names of the process's own descriptors are told by their
    // text, before any link of theirs leads elsewhere.
    if (const auto slash = path.rfind('/'); slash != std::string::npos) {
        if (const auto fd =
                OwnDescriptorOf(os, -1, path.substr(0, slash), path.substr(slash + 1))) {
            return {Target::Kind::OwnDescriptor, Descriptor(os, -1), "", Descriptor(os, -1), *fd};
        }
    }
#endif
    Descriptor folder = root(path.starts_with('/'));
    std::string where = path.starts_with('/') ? "" : "."; // the folder's path, for messages
    std::vector<std::string> parts;
    PushParts(parts, path);
    constexpr int kMaxLinks = 40; // as the system's own limit; beyond it open() says ELOOP
    int looks = 0;
    bool mustBeFolder = false; // the last link's text ended in '/'
    while (!parts.empty()) {
        const std::string name = std::move(parts.back());
        parts.pop_back();
        const bool last = parts.empty();
        if (name == "..") {
            folder = Descriptor(os, OpenAt(os, folder.Fd(), "..", kFolderFlags));
            if (!folder.IsOpen()) {
                Fail(errno, Step::Create);
            }
            where += "/..";
            continue;
        }
        std::optional<Entry> entry = Look(os, folder.Fd(), name);
        if (!entry) {
            if (errno == ENOENT && last && !mustBeFolder) {
                return {Target::Kind::Missing, std::move(folder), name, Descriptor(os, -1)};
            }
            Fail(errno == ENOENT && last ? EISDIR : errno, Step::Create);
        }
        const mode_t mode = entry->status.st_mode;
        if (S_ISLNK(mode) && last && IsDescriptorFolder(folder.Fd(), where)) {
            if (const auto fd = OwnDescriptorOf(os, folder.Fd(), where, name)) {
                return {Target::Kind::OwnDescriptor, std::move(folder), name, Descriptor(os, -1),
                        *fd};
            }
            // Another process's descriptor: the system follows it to what that one writes.
            Descriptor file(
                os, OpenForWriting(os, folder.Fd(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC));
            if (!file.IsOpen()) {
                Fail(errno, Step::Create);
            }
            return {Target::Kind::Other, std::move(folder), name, std::move(file)};
        }
        if (S_ISLNK(mode)) {
            if (++looks > kMaxLinks) {
                Fail(ELOOP, Step::Create);
            }
            if (!MayFollow(os, folder.Fd(), entry->status)) {
                Fail(EACCES, Step::Create);
            }
            const std::optional<std::string> text = LinkText(os, folder.Fd(), name, *entry);
            if (!text) {
                parts.push_back(name); // swapped meanwhile: looked at again
                continue;
            }
            if (text->empty()) {
                Fail(ENOENT, Step::Create);
            }
            if (last) {
                mustBeFolder = text->back() == '/';
            }
            PushParts(parts, *text);
            if (text->starts_with('/')) {
                folder = root(true);
                where.clear();
            }
            if (parts.empty()) {
                Fail(EISDIR, Step::Create); // "/" or "." : a folder
            }
            continue;
        }
        if (S_ISDIR(mode)) {
            if (last) {
                Fail(EISDIR, Step::Create);
            }
            folder = Enter(os, folder.Fd(), name, *entry);
            where += '/';
            where += name;
            continue;
        }
        if (!last || mustBeFolder) {
            Fail(ENOTDIR, Step::Create);
        }
        // The final name, opened without following a link: one swapped in since the look
        // makes the open fail (ELOOP) and is looked at as a link.
        Descriptor file(os, -1);
        if (S_ISREG(mode)) {
            // Not emptied, so nothing changes yet; with O_CREAT, so that the system's checks
            // for creating (fs.protected_regular in sticky folders) apply as to a plain open.
            // Read too where it may be, so that a write in place can give the old back.
            file.Reset(
                OpenForWriting(os, folder.Fd(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW));
            if (!file.IsOpen() && errno == EACCES) {
                file.Reset(
                    OpenForWriting(os, folder.Fd(), name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW));
            }
        } else {
            // A device, a FIFO: opened and emptied as a plain open does.
            file.Reset(OpenForWriting(os, folder.Fd(), name.c_str(),
                                      O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW));
        }
        if (!file.IsOpen() && errno == ELOOP && ++looks <= kMaxLinks) {
            parts.push_back(name);
            continue;
        }
        if (!file.IsOpen()) {
            Fail(errno, Step::Create);
        }
        return {S_ISREG(mode) ? Target::Kind::Regular : Target::Kind::Other, std::move(folder),
                name, std::move(file)};
    }
    Fail(EISDIR, Step::Create); // the path names a folder ("/", ".", "a/..")
}

// The folder that holds the final name, for the *at() calls, and for fsync() and the
// listing of leftovers when it may be read (a folder with search and write but no read
// permission is used as it was reached and not synced).
struct Folder {
    Descriptor fd;
    bool readable;
};

Folder ReadableFolder(SystemCalls& os, Descriptor reached) {
    Descriptor readable(os, OpenAt(os, reached.Fd(), ".", O_RDONLY | O_DIRECTORY));
    if (readable.IsOpen()) {
        return {std::move(readable), true};
    }
    return {std::move(reached), false};
}

// In a sticky folder (such as /tmp) only root and the owners of the file or the folder may
// rename over a file; anyone else may still write a file that allows it.
bool FolderLetsReplace(SystemCalls& os, int folder, const struct stat& file) {
    struct stat status {};
    if (os.FStat(folder, &status) != 0 || (status.st_mode & S_ISVTX) == 0) {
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
// boot's id (32 hex digits), "x", and the start time in clock ticks since the boot; empty
// when there is no such process.
std::string StartOf(const std::string& pid) {
    static const std::string boot = [] {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string id;
        std::getline(in, id);
        id.erase(std::remove(id.begin(), id.end(), '-'), id.end());
        return id;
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
    return self;
}

// Whether the writer of a temporary name surely no longer runs: its start is of this
// system's form, and the boot it names is over or its process (of that start) is gone.
bool WriterGone(const TemporaryOwner& owner) {
    if (owner.pid == 0 || owner.pid > static_cast<std::uint64_t>(INT_MAX)) {
        return false; // no process of ours: nobody's name
    }
    const std::string& start = owner.start;
    const auto digits = [](std::string_view text) {
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const auto processGone = [&] {
        return ::kill(static_cast<pid_t>(owner.pid), 0) != 0 && errno == ESRCH;
    };
#if QZ_HAVE_PROC
    constexpr std::size_t kBoot = 32;
    const bool hex =
        start.size() > kBoot + 1 && std::all_of(start.begin(), start.begin() + kBoot, [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        });
    if (hex && start[kBoot] == 'x' && digits(std::string_view(start).substr(kBoot + 1))) {
        const std::string self = ThisWriter().start;
        if (self.compare(0, kBoot, start, 0, kBoot) != 0) {
            return self.size() > kBoot; // written before the last boot
        }
        const std::string now = StartOf(std::to_string(owner.pid));
        return now.empty() ? processGone() : now != start;
    }
#endif
    return start.size() > 1 && start[0] == 't' && digits(std::string_view(start).substr(1)) &&
           processGone();
}

// A fixed beginning that no user chooses, so that a clean-up never takes a user's file.
constexpr std::string_view kHiddenPrefix = ".~qz.";

// Removes the user's own temporary files for target in the folder whose writers are gone
// (left by a kill); never another writer's that still runs, never a name that is not all
// of the writer's form.
void RemoveLeftoversIn(SystemCalls& os, int folder, const std::string& target) {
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
        kHiddenPrefix, target, WriterGone,
        [&](const std::string& name) {
            struct stat status {};
            if (os.FStatAt(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(status.st_mode) && status.st_uid == me && status.st_nlink == 1) {
                os.UnlinkAt(folder, name.c_str(), 0);
            }
        });
    ::closedir(entries);
}

// A hidden name beside the target: named after it so that one left by a kill is
// recognisable, with the writer's ID and start so that a later export can tell it a
// leftover, and short enough never to be the reason a name is too long.
std::string HiddenName(const std::string& target) {
    return TemporaryName(kHiddenPrefix, target, ThisWriter(), RandomText(6));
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
    NewFile(SystemCalls& os, const Folder& folder)
        : os_(os), folder_(folder.fd.Fd()), syncFolder_(folder.readable) {}
    ~NewFile() { Discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates the file with the mode it is to have (the umask or the folder's default ACL
    // take from it as for any new file); 0 or the error number.
    int Create(const std::string& target, mode_t mode, [[maybe_unused]] NewContent how) {
#if QZ_HAVE_O_TMPFILE
        if (UnnamedFilesPossible(how)) {
            fd_ = OpenAt(os_, folder_, ".", O_TMPFILE | O_RDWR, mode);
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
            fd_ = OpenAt(os_, folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY, mode);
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
        if (os_.FStat(fd_, &status) != 0) {
            Fail(errno);
        }
        const std::optional<std::string> bytes =
            ReadAt(os_, fd_, static_cast<std::uint64_t>(status.st_size));
        if (!bytes || bytes->size() != static_cast<std::size_t>(status.st_size)) {
            Fail(EIO);
        }
        return *bytes;
    }

    void Discard() {
        if (fd_ >= 0) {
            os_.Close(std::exchange(fd_, -1));
        }
        if (!name_.empty()) {
            os_.UnlinkAt(folder_, name_.c_str(), 0);
            name_.clear();
        }
        removal_.reset();
    }

    // Flushes the bytes to the disk, then gives the file the target's name. replace: over
    // the file there; else as a new name, unless another writer created it meanwhile.
    // Readers see the old file or the new one, never a mixture.
    void Commit(const std::string& target, bool replace) {
        // EINVAL: a file system without sync; the rename still replaces atomically.
        if (Retried([&] { return os_.FSync(fd_); }) != 0 && errno != EINVAL) {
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
        if (os_.Close(fd) != 0 && errno != EINTR) {
            Fail(errno); // the name is removed with the file: the old one stays
        }
        if (Retried([&] {
                return os_.RenameAt(folder_, name_.c_str(), folder_, target.c_str());
            }) != 0) {
            Fail(errno);
        }
        name_.clear();
        Finish();
    }

private:
    int Link(const std::string& self, const std::string& name) const {
        return os_.LinkAt(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
    }

    void Finish() {
        removal_.reset();
        if (fd_ >= 0) {
            os_.Close(std::exchange(fd_, -1)); // flushed and named; nothing more to tell
        }
        if (syncFolder_) {
            os_.FSync(folder_); // makes the new name last; the file is complete either way
        }
    }

    SystemCalls& os_;
    int folder_;
    bool syncFolder_;
    int fd_ = -1;
    std::string name_; // while it has a name of its own
    std::optional<RemovalOnSignal> removal_;
};

// The new content of an existing file, beside it in its folder.
class PosixReplacement final : public Replacement {
public:
    PosixReplacement(SystemCalls& os, const Folder& folder, Descriptor& old,
                     const struct stat& status, std::string name)
        : content_(os, folder), os_(os), old_(old), status_(status), name_(std::move(name)) {}

    // 0 or the error number of the creation.
    int Create(NewContent how) {
        const int error = content_.Create(name_, status_.st_mode & 0777, how);
        out_.emplace(os_, content_.Fd());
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
    SystemCalls& os_;
    std::optional<CallsOutput> out_;
    Descriptor& old_;
    const struct stat& status_;
    std::string name_;
};

// An existing regular file, open for writing (and for reading where it may be read, so
// that a failed write in place can give its content back).
class PosixExisting final : public ExistingFile {
public:
    PosixExisting(SystemCalls& os, const Folder& folder, std::string name, Descriptor& file,
                  const struct stat& status, NewContent how)
        : os_(os), folder_(folder), name_(std::move(name)), file_(file), status_(status), how_(how),
          inPlace_(os, file) {}

    bool MustStayInPlace() override {
        if (status_.st_nlink > 1) {
            return true; // so that every name of the file shows the new content
        }
        return !FolderLetsReplace(os_, folder_.fd.Fd(), status_);
    }

    std::unique_ptr<Replacement> NewReplacement() override {
        auto content = std::make_unique<PosixReplacement>(os_, folder_, file_, status_, name_);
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
    SystemCalls& os_;
    const Folder& folder_;
    std::string name_;
    Descriptor& file_;
    const struct stat& status_;
    NewContent how_;
    DescriptorInPlace inPlace_;
};

void ReplaceRegular(SystemCalls& os, const Folder& folder, const std::string& name,
                    Descriptor& file, const Fill& fill, NewContent how) {
    struct stat old {};
    if (os.FStat(file.Fd(), &old) != 0) {
        Fail(errno);
    }
    if (!S_ISREG(old.st_mode)) {
        WriteThrough(os, file, fill, true); // swapped for something else since it was looked at
        return;
    }
    PosixExisting existing(os, folder, name, file, old, how);
    WriteExisting(existing, fill);
}

void CreateNew(SystemCalls& os, const Folder& folder, const std::string& name, const Fill& fill,
               NewContent how) {
    NewFile content(os, folder);
    // 0666 as for any new file: the umask or the folder's default ACL take from it.
    if (const int error = content.Create(name, 0666, how); error != 0) {
        Fail(error, Step::Create); // the folder's error: missing, not writable, full
    }
    CallsOutput out(os, content.Fd());
    fill(out);
    content.Commit(name, false);
}

} // namespace

void DescriptorOutput::Write(std::string_view bytes) {
    WriteAll(RealSystemCalls(), fd_, bytes);
}

// The targets as this system tells them apart; a plain file goes to the shared decisions
// (platform/write_policy.h):
// 1. Walk the path one part at a time (Resolve): a link is followed only by the rule of
//    MayFollow; the name of one of the process's own descriptors (/dev/stdout, /dev/fd/N)
//    is written through that descriptor, at its offset.
// 2. No file there: create the new content in the name's folder (the folder's own error
//    when that fails) with the mode of a new file, write, flush, give it the name.
// 3. A plain file there, opened for writing without emptying it and without following a
//    link (its own error when that fails: a protected file stays protected): WriteExisting.
// 4. Anything else (a device, a pipe; a folder and a name ending in '/' fail): emptied
//    and written in place, as a plain open with O_TRUNC does.
// Before 2 and 3 the leftovers of writers that are gone are removed from the folder.
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill,
               NewContent how, SystemCalls& os) {
    if (path.empty() || path.back() == '/') {
        WriteInPlace(os, path, fill);
        return;
    }
    Target target = Resolve(os, path);
    switch (target.kind) {
    case Target::Kind::Regular:
    case Target::Kind::Missing: {
        const Folder folder = ReadableFolder(os, std::move(target.folder));
        if (folder.readable) {
            RemoveLeftoversIn(os, folder.fd.Fd(), target.name);
        }
        if (target.kind == Target::Kind::Regular) {
            ReplaceRegular(os, folder, target.name, target.file, fill, how);
        } else {
            CreateNew(os, folder, target.name, fill, how);
        }
        break;
    }
    case Target::Kind::Other:
        WriteThrough(os, target.file, fill, false);
        break;
    case Target::Kind::OwnDescriptor: {
        CallsOutput out(os, target.ownFd); // at its offset, as its opener left it
        fill(out);
        break;
    }
    }
}

void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill,
               NewContent how) {
    WriteFile(path, fill, how, RealSystemCalls());
}

void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill) {
    WriteFile(path, fill, NewContent::Unnamed);
}

void FailWritesBeyondTheFileSizeLimit() {
    ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace qz::platform
