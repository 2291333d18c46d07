#include "platform/file_output.h"

#include "platform/windows/error_kind.h"

#include "platform/windows/windows_api.h"

#include <io.h>

#include <algorithm>
#include <cstdint>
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

// Every byte to the handle, in as many calls as the system needs.
void WriteAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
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
    explicit HandleOutput(HANDLE handle) : handle_(handle) {}
    void Write(std::string_view bytes) override { WriteAll(handle_, bytes); }

private:
    HANDLE handle_;
};

// An owned handle, released without a check unless Close checks it.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() {
        if (IsOpen()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

    // Released without a check (after a failure, or when only its opening counted).
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsOpen()) {
            CloseHandle(handle_);
        }
        handle_ = handle;
    }

    // Everything on the disk (for a file), then the handle released; both checked.
    void Close(bool flush) {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        const bool flushed = !flush || FlushFileBuffers(handle) != 0;
        const DWORD flushCode = flushed ? 0 : GetLastError();
        if (!CloseHandle(handle)) {
            FailWithLastError();
        }
        if (!flushed) {
            Fail(flushCode);
        }
    }

private:
    HANDLE handle_;
};

HANDLE OpenForWriting(const std::wstring& path, DWORD disposition) {
    // Others may read the file while it is written, but not write it. Its attributes are
    // read for its number of links and its size.
    return CreateFileW(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file at path opened for writing as the export will write it, so that a read-only
// file, a folder or a file that another program holds without sharing fails here, before
// anything is written; not open when there is no such file.
HANDLE OpenExisting(const std::wstring& path) {
    const HANDLE file = OpenForWriting(path, OPEN_EXISTING);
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

void Fill(Handle& file, const std::function<void(ByteOutput&)>& fill, bool flush) {
    HandleOutput out(file.Get());
    fill(out);
    file.Close(flush);
}

// Bytes kept in memory, for a write in place that must know its size before it starts.
class MemoryOutput final : public ByteOutput {
public:
    void Write(std::string_view bytes) override { bytes_.append(bytes); }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

bool SeekTo(HANDLE file, std::int64_t offset) {
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

// A file that cannot be replaced, written in place: room for the new content reserved
// first, so that a full disk or a quota is found while the old content is whole; then
// written from the start and cut to its length.
void Overwrite(Handle& file, const std::function<void(ByteOutput&)>& fill) {
    MemoryOutput bytes;
    fill(bytes); // an exception here touches nothing
    const auto size = static_cast<std::int64_t>(bytes.Bytes().size());
    LARGE_INTEGER oldSize{};
    if (!GetFileSizeEx(file.Get(), &oldSize)) {
        FailWithLastError();
    }
    // Never below the old size: a smaller allocation would cut the old content now.
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = std::max(size, oldSize.QuadPart);
    if (!SetFileInformationByHandle(file.Get(), FileAllocationInfo, &allocation,
                                    sizeof allocation)) {
        const DWORD code = GetLastError();
        if (code != ERROR_INVALID_PARAMETER && code != ERROR_NOT_SUPPORTED &&
            code != ERROR_INVALID_FUNCTION && code != ERROR_CALL_NOT_IMPLEMENTED) {
            Fail(code); // ERROR_DISK_FULL, a quota: the old content stays
        }
        // No reservation here: the part beyond the old end goes first, and off again when
        // it does not fit.
        if (size > oldSize.QuadPart) {
            const std::string_view tail =
                std::string_view(bytes.Bytes()).substr(static_cast<std::size_t>(oldSize.QuadPart));
            if (!SeekTo(file.Get(), oldSize.QuadPart)) {
                FailWithLastError();
            }
            try {
                WriteAll(file.Get(), tail);
            } catch (...) {
                if (SeekTo(file.Get(), oldSize.QuadPart)) {
                    SetEndOfFile(file.Get());
                }
                throw;
            }
        }
    }
    if (!SeekTo(file.Get(), 0)) {
        FailWithLastError();
    }
    WriteAll(file.Get(), bytes.Bytes());
    if (!SetEndOfFile(file.Get())) {
        FailWithLastError();
    }
    file.Close(true);
}

// Whether the file has other names (hard links), which only a write in place keeps.
bool HasSeveralLinks(const Handle& file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(file.Get(), &information) != 0 &&
           information.nNumberOfLinks > 1;
}

// The new content, written beside the target (same folder, so the replacement stays on
// one volume); removed unless it took the target's place.
class TemporaryFile {
public:
    // Not open when the folder does not let a file be created (ERROR_ACCESS_DENIED); any
    // other failure throws.
    explicit TemporaryFile(const std::wstring& target) {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(++counter) + L".tmp";
            file_.Reset(OpenForWriting(path_, CREATE_NEW));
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
            DeleteFileW(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    Handle& File() { return file_; }

    // Puts the file in the target's place in one step. An existing target keeps its
    // attributes and permissions (ReplaceFileW); a new one is a rename.
    void Replace(const std::wstring& target, bool targetExists) {
        if (targetExists && ReplaceFileW(target.c_str(), path_.c_str(), nullptr,
                                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            path_.clear();
            return;
        }
        if (targetExists && GetLastError() != ERROR_FILE_NOT_FOUND) {
            FailWithLastError(); // only a target gone meanwhile leaves the rename
        }
        if (!MoveFileExW(path_.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            FailWithLastError();
        }
        path_.clear();
    }

private:
    std::wstring path_;
    Handle file_;
};

} // namespace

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
    WriteAll(handle, bytes);
}

void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill) {
    const std::wstring given = Utf16FromUtf8(path);
    Handle existing(OpenExisting(given));
    if (existing.IsOpen() && GetFileType(existing.Get()) != FILE_TYPE_DISK) {
        Fill(existing, fill, false); // a device (NUL, CON) or a pipe: written in place
        return;
    }
    const bool exists = existing.IsOpen();
    if (exists && HasSeveralLinks(existing)) {
        Overwrite(existing, fill); // so that every name of the file shows the new content
        return;
    }
    const std::wstring target = exists ? FinalPath(existing, given) : given;
    TemporaryFile file(target);
    if (!file.IsOpen()) {
        if (!exists) {
            Fail(ERROR_ACCESS_DENIED);
        }
        Overwrite(existing, fill); // a writable file in a folder that takes no new file
        return;
    }
    Fill(file.File(), fill, true);
    existing.Reset(); // its own handle would keep the target from being replaced
    file.Replace(target, exists);
}

} // namespace qz::platform
