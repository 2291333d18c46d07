#include "platform/file_output.h"

#include "platform/windows/error_kind.h"
#include "platform/windows/system_calls.h"
#include "platform/windows/write_file.h"
#include "platform/write_policy.h"

#include "platform/windows/windows_api.h"

#include <io.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qz::platform {

FailureKind KindOfWin32Error(unsigned long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return FailureKind::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
        return FailureKind::PathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
        return FailureKind::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
        return FailureKind::AccessDenied;
    default:
        return FailureKind::Other;
    }
}

namespace {

[[noreturn]] void Fail(DWORD code) {
    throw InOutError(KindOfWin32Error(code), static_cast<int>(code));
}

[[noreturn]] void FailWithLastError() {
    Fail(GetLastError());
}

std::wstring Utf16(std::string_view utf8, DWORD flags) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(std::min<std::size_t>(utf8.size(), INT32_MAX));
    const int length = MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, nullptr, 0);
    if (length <= 0) {
        FailWithLastError(); // not UTF-8: ERROR_NO_UNICODE_TRANSLATION
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, flags, utf8.data(), size, wide.data(), length);
    return wide;
}

// A path in UTF-8 as Windows takes it; a byte string that is no UTF-8 names no file.
std::wstring Utf16FromUtf8(const std::string& utf8) {
    return Utf16(utf8, MB_ERR_INVALID_CHARS);
}

// Every byte to the handle, in as many calls as the system needs; a call that takes only
// part of its bytes is followed by one for the rest.
void WriteAll(WindowsCalls& os, HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!os.Write(handle, bytes.data(), chunk, &written)) {
            FailWithLastError();
        }
        if (written == 0) {
            Fail(ERROR_WRITE_FAULT); // no progress and no error code: report it as such
        }
        bytes.remove_prefix(written);
    }
}

class HandleOutput final : public ByteOutput {
public:
    HandleOutput(WindowsCalls& os, HANDLE handle) : os_(os), handle_(handle) {}
    void Write(std::string_view bytes) override { WriteAll(os_, handle_, bytes); }

private:
    WindowsCalls& os_;
    HANDLE handle_;
};

// An owned handle, released without a check unless Close checks it.
class Handle {
public:
    explicit Handle(WindowsCalls& os, HANDLE handle = INVALID_HANDLE_VALUE)
        : os_(os), handle_(handle) {}
    ~Handle() {
        if (IsOpen()) {
            os_.Close(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

    // Released without a check (after a failure, or when only its opening counted).
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsOpen()) {
            os_.Close(handle_);
        }
        handle_ = handle;
    }

    // Everything on the disk (for a file), then the handle released; both checked.
    void Close(bool flush) {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        const bool flushed = !flush || os_.Flush(handle) != 0;
        const DWORD flushCode = flushed ? 0 : GetLastError();
        if (!os_.Close(handle)) {
            FailWithLastError();
        }
        if (!flushed) {
            Fail(flushCode);
        }
    }

private:
    WindowsCalls& os_;
    HANDLE handle_;
};

HANDLE OpenForWriting(WindowsCalls& os, const std::wstring& path, DWORD disposition, DWORD access) {
    // Others may read the file while it is written, but not write it. Its attributes are
    // read for its number of links and its size.
    return os.Create(path.c_str(), access | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, disposition);
}

// The file at path opened for writing as the export will write it, so that a read-only
// file, a folder or a file that another program holds without sharing fails here, before
// anything is written; also for reading where it may be read, so that a write in place can
// give the old content back. Not open when there is no such file.
HANDLE OpenExisting(WindowsCalls& os, const std::wstring& path) {
    HANDLE file = OpenForWriting(os, path, OPEN_EXISTING, GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) {
        file = OpenForWriting(os, path, OPEN_EXISTING, GENERIC_WRITE);
    }
    if (file == INVALID_HANDLE_VALUE) {
        if (const DWORD code = GetLastError(); code != ERROR_FILE_NOT_FOUND) {
            Fail(code); // ERROR_PATH_NOT_FOUND for a missing folder, ERROR_ACCESS_DENIED, ...
        }
    }
    return file;
}

// The file a symbolic link leads to, so that the link stays a link; path itself otherwise.
std::wstring FinalPath(const Handle& file, const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            file.Get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return path;
        }
        if (length < final.size()) {
            final.resize(length);
            return final;
        }
        final.resize(length);
    }
}

void FillAndClose(WindowsCalls& os, Handle& file, const std::function<void(ByteOutput&)>& fill,
                  bool flush) {
    HandleOutput out(os, file.Get());
    fill(out);
    file.Close(flush);
}

bool SeekTo(WindowsCalls& os, HANDLE file, std::uint64_t offset) {
    return os.Seek(file, static_cast<LONGLONG>(offset)) != 0;
}

std::uint64_t SizeOf(WindowsCalls& os, HANDLE file) {
    LONGLONG size = 0;
    if (!os.Size(file, &size)) {
        FailWithLastError();
    }
    return static_cast<std::uint64_t>(size);
}

// The first size bytes of the file; nullopt when the handle may not read.
std::optional<std::string> ReadFrom(WindowsCalls& os, HANDLE file, std::uint64_t size) {
    if (!SeekTo(os, file, 0)) {
        FailWithLastError();
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD read = 0;
        if (!os.Read(file, bytes.data() + done, chunk, &read)) {
            if (GetLastError() == ERROR_ACCESS_DENIED) {
                return std::nullopt;
            }
            FailWithLastError();
        }
        if (read == 0) {
            bytes.resize(done);
            break;
        }
        done += read;
    }
    return bytes;
}

// A file written in place through its handle.
class HandleInPlace final : public InPlaceFile {
public:
    HandleInPlace(WindowsCalls& os, Handle& file) : os_(os), file_(file) {}

    void Lock() override {} // the handle lets no other writer in
    std::uint64_t Size() override { return SizeOf(os_, file_.Get()); }
    void CheckLength(std::uint64_t length) override {
        if (length > kMaxInPlaceSize) {
            Fail(ERROR_FILE_TOO_LARGE);
        }
    }
    std::optional<std::string> Read(std::uint64_t size) override {
        return ReadFrom(os_, file_.Get(), size);
    }

    bool Reserve(std::uint64_t size) override {
        // Never below the old size: a smaller allocation would cut the old content now.
        if (os_.Allocate(file_.Get(),
                         static_cast<LONGLONG>(std::max(size, SizeOf(os_, file_.Get()))))) {
            return true;
        }
        const DWORD code = GetLastError();
        if (code != ERROR_INVALID_PARAMETER && code != ERROR_NOT_SUPPORTED &&
            code != ERROR_INVALID_FUNCTION && code != ERROR_CALL_NOT_IMPLEMENTED) {
            Fail(code); // ERROR_DISK_FULL, a quota: the old content stays
        }
        return false;
    }

    void WriteAt(std::string_view bytes, std::uint64_t offset) override {
        if (!SeekTo(os_, file_.Get(), offset)) {
            FailWithLastError();
        }
        WriteAll(os_, file_.Get(), bytes);
    }

    void SetLength(std::uint64_t length) override {
        if (!SeekTo(os_, file_.Get(), length) || !os_.SetEnd(file_.Get())) {
            FailWithLastError();
        }
    }

    void Close() override {
        if (!file_.IsOpen()) {
            Fail(ERROR_INVALID_HANDLE);
        }
        // Flushed while the handle is kept, so that a failure can still give the old content
        // back through it; a second handle for the same, so that a failed release still
        // leaves one to give it back through.
        if (!os_.Flush(file_.Get())) {
            FailWithLastError();
        }
        const HANDLE spare = os_.Duplicate(file_.Get());
        if (spare == nullptr) {
            FailWithLastError();
        }
        try {
            file_.Close(false);
        } catch (const InOutError&) {
            file_.Reset(spare);
            throw;
        }
        os_.Close(spare);
    }

private:
    WindowsCalls& os_;
    Handle& file_;
};

// Whether the file has other names (hard links), which only a write in place keeps.
bool HasSeveralLinks(const Handle& file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(file.Get(), &information) != 0 &&
           information.nNumberOfLinks > 1;
}

// The folder part of a path, with its separator; empty for a bare name.
std::wstring FolderOf(const std::wstring& path) {
    const auto separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// The name part of a path, after its last separator.
std::wstring NameOf(const std::wstring& path) {
    const auto separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::string Utf8(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(std::min<std::size_t>(utf16.size(), INT32_MAX));
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

// Temporary names are "~qz~<target>.<pid>-<start>.<n>.tmp": a beginning no user chooses,
// the target's name (its first bytes), the writer's process and its creation time.
constexpr std::string_view kTemporaryPrefix = "~qz~";

std::uint64_t StartOf(HANDLE process) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return 0;
    }
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

TemporaryOwner ThisWriter() {
    return {GetCurrentProcessId(), std::to_string(StartOf(GetCurrentProcess()))};
}

// Whether the writer of a temporary name surely no longer runs: no process of its ID, or
// one that ended or started at another time.
bool WriterGone(const TemporaryOwner& owner) {
    if (owner.pid > 0xffffffffu || owner.start.empty() ||
        !std::all_of(owner.start.begin(), owner.start.end(),
                     [](char c) { return c >= '0' && c <= '9'; })) {
        return false; // not of this form: nobody's name
    }
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(owner.pid));
    if (process == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER; // no such process
    }
    DWORD exitCode = 0;
    const bool runs = GetExitCodeProcess(process, &exitCode) != 0 && exitCode == STILL_ACTIVE &&
                      std::to_string(StartOf(process)) == owner.start;
    CloseHandle(process);
    return !runs;
}

// Removes the temporary files for the target in its folder whose writers are gone (left by
// a kill).
void RemoveLeftoversIn(WindowsCalls& os, const std::wstring& target) {
    const std::wstring folder = FolderOf(target);
    const std::string name = Utf8(NameOf(target));
    const std::wstring pattern = folder + L"~qz~*.tmp";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    RemoveLeftovers(
        [&](const std::function<void(std::string_view)>& each) {
            do {
                if ((found.dwFileAttributes &
                     (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
                    each(Utf8(found.cFileName));
                }
            } while (FindNextFileW(search, &found));
        },
        kTemporaryPrefix, name, WriterGone,
        [&](const std::string& leftover) { os.Delete((folder + Utf16(leftover, 0)).c_str()); });
    FindClose(search);
}

// Whether another program holds the file open without letting it be removed, as a
// replacement must.
bool HeldWithoutSharingItsRemoval(const std::wstring& path) {
    const HANDLE probe =
        CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(probe);
    return false;
}

// The new content, written beside the target (same folder, so the replacement stays on
// one volume); removed unless it took the target's place.
class TemporaryFile {
public:
    // Not open when the folder does not let a file be created (ERROR_ACCESS_DENIED); any
    // other failure throws.
    TemporaryFile(WindowsCalls& os, const std::wstring& target) : os_(os), file_(os) {
        static unsigned counter = 0;
        const TemporaryOwner owner = ThisWriter();
        const std::string name = Utf8(NameOf(target));
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ =
                FolderOf(target) +
                Utf16(TemporaryName(kTemporaryPrefix, name, owner, std::to_string(++counter)), 0);
            file_.Reset(OpenForWriting(os_, path_, CREATE_NEW, GENERIC_READ | GENERIC_WRITE));
            if (file_.IsOpen()) {
                return;
            }
            const DWORD code = GetLastError();
            if (code == ERROR_ACCESS_DENIED) {
                path_.clear();
                return;
            }
            if (code != ERROR_FILE_EXISTS) {
                Fail(code);
            }
        }
        Fail(ERROR_FILE_EXISTS);
    }
    ~TemporaryFile() {
        file_.Reset();
        if (!path_.empty()) {
            os_.Delete(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    Handle& File() { return file_; }

    // What was written.
    std::string Bytes() {
        if (!file_.IsOpen()) {
            file_.Reset(os_.Create(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
            if (!file_.IsOpen()) {
                FailWithLastError();
            }
        }
        return ReadFrom(os_, file_.Get(), SizeOf(os_, file_.Get())).value_or(std::string());
    }

    // Puts the file in the target's place in one step. An existing target keeps its
    // attributes and permissions (ReplaceFileW); a new one is a rename. false when the
    // target is held by another program that does not share its removal: nothing changed.
    bool Replace(const std::wstring& target, bool targetExists) {
        if (targetExists && HeldWithoutSharingItsRemoval(target)) {
            return false; // asked first: a refused ReplaceFileW may leave files of its own
        }
        if (targetExists && os_.Replace(target.c_str(), path_.c_str())) {
            path_.clear();
            return true;
        }
        if (targetExists && GetLastError() == ERROR_SHARING_VIOLATION) {
            return false;
        }
        if (targetExists && GetLastError() != ERROR_FILE_NOT_FOUND) {
            FailWithLastError(); // only a target gone meanwhile leaves the rename
        }
        if (!os_.Move(path_.c_str(), target.c_str())) {
            FailWithLastError();
        }
        path_.clear();
        return true;
    }

private:
    WindowsCalls& os_;
    std::wstring path_;
    Handle file_;
};

// The new content of an existing file.
class WindowsReplacement final : public Replacement {
public:
    WindowsReplacement(WindowsCalls& os, std::unique_ptr<TemporaryFile> file, Handle& existing,
                       const std::wstring& target)
        : file_(std::move(file)), out_(os, file_->File().Get()), existing_(existing),
          target_(target) {}

    ByteOutput& Output() override { return out_; }
    bool TakeOverAttributes() override { return true; } // ReplaceFileW keeps them
    std::string Bytes() override { return file_->Bytes(); }
    bool Commit() override {
        file_->File().Close(true);
        existing_.Reset(); // its own handle would keep the target from being replaced
        return file_->Replace(target_, true);
    }

private:
    std::unique_ptr<TemporaryFile> file_;
    HandleOutput out_;
    Handle& existing_;
    std::wstring target_;
};

// An existing file on a disk, open for writing.
class WindowsExisting final : public ExistingFile {
public:
    WindowsExisting(WindowsCalls& os, Handle& file, std::wstring target)
        : os_(os), file_(file), target_(std::move(target)), inPlace_(os, file) {}

    bool MustStayInPlace() override { return HasSeveralLinks(file_); }

    std::unique_ptr<Replacement> NewReplacement() override {
        auto file = std::make_unique<TemporaryFile>(os_, target_);
        if (!file->IsOpen()) {
            return nullptr; // a writable file in a folder that takes no new file
        }
        return std::make_unique<WindowsReplacement>(os_, std::move(file), file_, target_);
    }

    InPlaceFile& InPlace() override {
        if (!file_.IsOpen()) {
            file_.Reset(OpenExisting(os_, target_)); // released for a replacement it refused
            if (!file_.IsOpen()) {
                Fail(ERROR_FILE_NOT_FOUND);
            }
        }
        return inPlace_;
    }

private:
    WindowsCalls& os_;
    Handle& file_;
    std::wstring target_;
    HandleInPlace inPlace_;
};

// The full form of a path: GetFullPathNameW makes it absolute and turns '/' into '\',
// which the \\?\ form no longer does.
std::wstring FullPath(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return path; // the open reports what is wrong with it
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) {
        return path;
    }
    full.resize(written);
    return full;
}

} // namespace

std::wstring LongPathForm(const std::wstring& full, std::size_t extra) {
    constexpr std::size_t kMaxPath = MAX_PATH - 1; // without the closing NUL
    if (full.size() + extra <= kMaxPath || full.starts_with(LR"(\\?\)") ||
        full.starts_with(LR"(\\.\)")) {
        return full;
    }
    if (full.starts_with(LR"(\\)")) {
        return LR"(\\?\UNC\)" + full.substr(2); // \\server\share\... on a share
    }
    return LR"(\\?\)" + full;
}

void DescriptorOutput::Write(std::string_view bytes) {
    // The system handle itself: the C library's text mode would turn LF into CR LF.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    if (handle == INVALID_HANDLE_VALUE) {
        Fail(ERROR_INVALID_HANDLE);
    }
    DWORD mode = 0;
    if (GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
        // A console shows bytes in its own code page; the UTF-8 of the German messages
        // reaches it whole as UTF-16.
        std::wstring text = Utf16(bytes, 0);
        std::wstring_view rest = text;
        while (!rest.empty()) {
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
            DWORD written = 0;
            if (!WriteConsoleW(handle, rest.data(), chunk, &written, nullptr)) {
                FailWithLastError();
            }
            if (written == 0) {
                Fail(ERROR_WRITE_FAULT);
            }
            rest.remove_prefix(written);
        }
        return;
    }
    WriteAll(RealWindowsCalls(), handle, bytes);
}

// The order of the decisions is that of platform/write_policy.h; only the targets that are
// no file on a disk and the creation of a new file are this system's own. A path that it or
// a temporary file beside it would make longer than MAX_PATH takes the \\?\ form.
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill,
               WindowsCalls& os) {
    const std::wstring utf16 = Utf16FromUtf8(path);
    const std::wstring given =
        utf16.empty() ? utf16 : LongPathForm(FullPath(utf16), kTemporaryNameExtra);
    Handle existing(os, OpenExisting(os, given));
    if (existing.IsOpen() && GetFileType(existing.Get()) != FILE_TYPE_DISK) {
        FillAndClose(os, existing, fill, false); // a device (NUL, CON) or a pipe: in place
        return;
    }
    const bool exists = existing.IsOpen();
    const std::wstring target = exists ? FinalPath(existing, given) : given;
    RemoveLeftoversIn(os, target);
    if (exists) {
        WindowsExisting file(os, existing, target);
        WriteExisting(file, fill);
        return;
    }
    TemporaryFile file(os, target);
    if (!file.IsOpen()) {
        Fail(ERROR_ACCESS_DENIED);
    }
    FillAndClose(os, file.File(), fill, true);
    file.Replace(target, false);
}

void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill) {
    WriteFile(path, fill, RealWindowsCalls());
}

void FailWritesBeyondTheFileSizeLimit() {} // no such limit

} // namespace qz::platform
