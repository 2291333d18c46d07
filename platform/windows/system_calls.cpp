/*
 * Each WindowsCalls method forwards to a single Win32 call with its remaining arguments fixed and
 * returns that call's result unchanged, so a test can override one method to fail while the others
 * stay real; RealWindowsCalls returns one shared instance that holds no state.
 */
#include "platform/windows/system_calls.h"

namespace qz::platform {

HANDLE WindowsCalls::Create(const wchar_t* path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

BOOL WindowsCalls::Close(HANDLE handle) {
    return CloseHandle(handle);
}

HANDLE WindowsCalls::Duplicate(HANDLE handle) {
    HANDLE copy = nullptr;
    const HANDLE self = GetCurrentProcess();
    // Source and target process are both this one; with DUPLICATE_SAME_ACCESS the zero access
    // argument is ignored, and the copy is not inheritable.
    if (!DuplicateHandle(self, handle, self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

BOOL WindowsCalls::Write(HANDLE handle, const void* bytes, DWORD size, DWORD* written) {
    return ::WriteFile(handle, bytes, size, written, nullptr);
}

BOOL WindowsCalls::Read(HANDLE handle, void* bytes, DWORD size, DWORD* read) {
    return ReadFile(handle, bytes, size, read, nullptr);
}

BOOL WindowsCalls::Seek(HANDLE handle, LONGLONG offset) {
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    // The offset is always taken from the file's start, and the new position is not returned.
    return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
}

BOOL WindowsCalls::SetEnd(HANDLE handle) {
    return SetEndOfFile(handle);
}

BOOL WindowsCalls::Flush(HANDLE handle) {
    return FlushFileBuffers(handle);
}

BOOL WindowsCalls::Size(HANDLE handle, LONGLONG* size) {
    LARGE_INTEGER value{};
    const BOOL done = GetFileSizeEx(handle, &value);
    *size = value.QuadPart;
    return done;
}

BOOL WindowsCalls::Allocate(HANDLE handle, LONGLONG size) {
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = size;
    return SetFileInformationByHandle(handle, FileAllocationInfo, &allocation, sizeof allocation);
}

BOOL WindowsCalls::Replace(const wchar_t* target, const wchar_t* replacement) {
    // No backup file is made.
    return ReplaceFileW(target, replacement, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr);
}

BOOL WindowsCalls::Move(const wchar_t* from, const wchar_t* to) {
    // With MOVEFILE_WRITE_THROUGH the call returns only after the move has been flushed to disk;
    // an existing destination is overwritten.
    return MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

BOOL WindowsCalls::Delete(const wchar_t* path) {
    return DeleteFileW(path);
}

WindowsCalls& RealWindowsCalls() {
    static WindowsCalls calls; // no state: the system's own
    return calls;
}

} // namespace qz::platform
