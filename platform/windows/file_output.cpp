#include "platform/file_output.h"

#include "platform/windows/error_kind.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdint>
#include <string>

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

std::wstring Utf16FromUtf8(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(std::min<std::size_t>(utf8.size(), INT32_MAX));
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) {
        FailWithLastError(); // not UTF-8: ERROR_NO_UNICODE_TRANSLATION
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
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

// Whether a file is at path: checked by opening it for writing as the export will, so that
// a read-only file, a folder or a file another program holds without sharing fails here,
// before anything is written. A missing file is no failure.
bool ExistsWritable(const std::wstring& path) {
    const HANDLE probe = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return true;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) {
        Fail(code); // ERROR_PATH_NOT_FOUND for a missing folder, ERROR_ACCESS_DENIED, ...
    }
    return false;
}

// The new content, written beside the target (same folder, so the replacement stays on
// one volume) and open only for reading by others; removed unless it became the target.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::wstring& target) {
        static unsigned counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(++counter) + L".tmp";
            handle_ = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle_ != INVALID_HANDLE_VALUE) {
                return;
            }
            if (const DWORD code = GetLastError(); code != ERROR_FILE_EXISTS) {
                Fail(code);
            }
        }
        Fail(ERROR_FILE_EXISTS);
    }
    ~TemporaryFile() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
        if (!committed_) {
            DeleteFileW(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    HANDLE Handle() const { return handle_; }

    // Everything on the disk, then the handle released; checked.
    void Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        const bool flushed = FlushFileBuffers(handle) != 0;
        const DWORD flushCode = flushed ? 0 : GetLastError();
        if (!CloseHandle(handle)) {
            FailWithLastError();
        }
        if (!flushed) {
            Fail(flushCode);
        }
    }

    // Puts the file in the target's place in one step. An existing target keeps its
    // attributes and permissions (ReplaceFileW); a new one is a rename.
    void Replace(const std::wstring& target, bool targetExists) {
        if (targetExists && ReplaceFileW(target.c_str(), path_.c_str(), nullptr,
                                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            committed_ = true;
            return;
        }
        if (targetExists && GetLastError() != ERROR_FILE_NOT_FOUND) {
            FailWithLastError(); // the target is gone meanwhile only with FILE_NOT_FOUND
        }
        if (!MoveFileExW(path_.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            FailWithLastError();
        }
        committed_ = true;
    }

private:
    std::wstring path_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool committed_ = false;
};

} // namespace

void DescriptorOutput::Write(std::string_view bytes) {
    // The system handle itself: the C library's text mode would turn LF into CR LF.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    if (handle == INVALID_HANDLE_VALUE) {
        Fail(ERROR_INVALID_HANDLE);
    }
    WriteAll(handle, bytes);
}

void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill) {
    const std::wstring target = Utf16FromUtf8(path);
    const bool exists = ExistsWritable(target);
    TemporaryFile file(target);
    HandleOutput out(file.Handle());
    fill(out);
    file.Close();
    file.Replace(target, exists);
}

} // namespace qz::platform
