#pragma once

#include "platform/windows/windows_api.h"

namespace qz::platform {

// The Win32 calls of the file writer, one table: the real ones by default, replaced in tests
// that make single calls fail or write short. Each returns and sets the last error as the
// call it stands for.
class WindowsCalls {
public:
    WindowsCalls() = default;
    virtual ~WindowsCalls() = default;
    WindowsCalls(const WindowsCalls&) = delete;
    WindowsCalls& operator=(const WindowsCalls&) = delete;

    virtual HANDLE Create(const wchar_t* path, DWORD access, DWORD share, DWORD disposition);
    virtual BOOL Close(HANDLE handle);
    // DuplicateHandle within this process, with the same access; nullptr on failure.
    virtual HANDLE Duplicate(HANDLE handle);
    virtual BOOL Write(HANDLE handle, const void* bytes, DWORD size, DWORD* written);
    virtual BOOL Read(HANDLE handle, void* bytes, DWORD size, DWORD* read);
    virtual BOOL Seek(HANDLE handle, LONGLONG offset);
    virtual BOOL SetEnd(HANDLE handle);
    virtual BOOL Flush(HANDLE handle);
    virtual BOOL Size(HANDLE handle, LONGLONG* size);
    // The allocation size (FileAllocationInfo): room without a change of the length.
    virtual BOOL Allocate(HANDLE handle, LONGLONG size);
    virtual BOOL Replace(const wchar_t* target, const wchar_t* replacement);
    virtual BOOL Move(const wchar_t* from, const wchar_t* to);
    virtual BOOL Delete(const wchar_t* path);
};

// The system's own calls.
WindowsCalls& RealWindowsCalls();

} // namespace qz::platform
