#pragma once

#include "texts/texts.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// What the program needs of the operating system's files: one way to write a whole file,
// one way to write to an open descriptor, and the German messages of their failures. Each
// operating system supplies its own implementation (platform/posix, platform/windows).
namespace qz::platform {

// The kinds of failure the messages tell apart.
enum class FailureKind { FileNotFound, PathNotFound, TooManyOpenFiles, AccessDenied, Other };

// The message of a failure in the catalog's column: "Datei nicht gefunden", "Ungültiger
// Dateiname", "Zu viele geöffnete Dateien", "Dateizugriff verweigert", or "E/A-Fehler n" with
// the system's own error code n.
std::string InOutErrorMessage(FailureKind kind, int code, Column column);

// An input/output failure: its kind, the system's error code, and as what() the message in the
// first column, for where no column is known; a window shows InOutErrorMessage in its own.
class InOutError : public std::runtime_error {
public:
    InOutError(FailureKind kind, int code);
    FailureKind Kind() const { return kind_; }
    int Code() const { return code_; }

private:
    FailureKind kind_;
    int code_;
};

// Bytes to an output, each call handed to the system at once; throws InOutError.
class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    virtual void Write(std::string_view bytes) = 0;
};

// An open file descriptor (standard output or error); not closed by this object.
class DescriptorOutput final : public ByteOutput {
public:
    explicit DescriptorOutput(int fd) : fd_(fd) {}
    void Write(std::string_view bytes) override;

private:
    int fd_;
};

// Creates the file at path (UTF-8), or replaces it when it exists, with what fill writes.
// Throws InOutError at the first step that fails, also when fill throws it. The order of
// the decisions is written once (platform/write_policy.h); each system supplies its steps.
//
// What every implementation keeps to:
// - A file of its own (a plain file, or the file at the end of a chain of links) is replaced
//   as a whole or not at all: the bytes go to a new file beside it, are flushed to the disk,
//   and only then take the name over. On Linux the new file has no name until just before
//   the rename; where it has one (a hidden name with a fixed beginning, the target's name,
//   the writer's process ID and start), it is removed on SIGTERM, SIGINT and SIGHUP, and
//   what a kill leaves is removed by the next export of that file (never the file of a
//   writer that still runs, never a name not all of that form, never another user's). On any
//   failure, also an exception out of fill, the new file is removed: an existing file keeps its
//   content, a missing one stays missing. Concurrent writers leave one complete output.
// - Kept of a replaced file: its mode, owner, group, extended attributes and access ACL
//   (on Windows what ReplaceFileW keeps: ACL and attributes). A link stays a link. A new
//   file is created as any program creates one (0666 less the umask, or the folder's
//   default ACL).
// - Written in place instead, so that nothing of that is lost: a file with more than one
//   hard link (every name shows the new content), a file whose owner, group, attributes or
//   mode a new file could not take (another user's file), a writable file in a folder that
//   takes no new file or does not let it be replaced (sticky), and on Windows a file that
//   another program holds without sharing its removal. The old content is read and the
//   new bytes gathered first, their room reserved without changing the length (a full disk
//   or a quota leaves the old content whole); then they are written from the start in one
//   write (a shorter content into the emptied file, since a cut inside the content can show
//   zeros to a reader). When a step after the first changed byte fails (a write that took
//   part of its bytes, the flush, the close), the old content and length are written back
//   before the failure is reported. A target whose old or new content would pass a
//   file-size limit, or kMaxInPlaceSize, is refused before anything changes. A kill during
//   the write can still leave a mixture, never bytes that neither content holds.
// - An existing file that its user may not write stays protected: the failure is reported
//   as access denied, never replaced by the new file.
// - A symbolic link in a sticky folder that everyone may write is followed only when it
//   belongs to the user or to the folder's owner; otherwise access is denied. On POSIX the
//   path is walked one part at a time without the system following a link, and the file,
//   the new file and the rename go through the descriptors that were checked, so a link
//   swapped in after a check is never followed.
// - A name of one of the program's own open descriptors (/dev/stdout, /dev/fd/N,
//   /proc/self/fd/N) is written through that descriptor at its offset, never emptied, so
//   "> file" and ">> log" keep what the shell and others wrote there. Other targets that
//   are no file of their own (devices such as /dev/null, pipes) are opened and written; a
//   FIFO without a reader fails at once.
// - The message names the cause the user can act on (the folder, the name, the permission),
//   the same as for a file written in place; never the hidden file's name.
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill);

// From now on a file-size limit (ulimit -f) makes a write fail (EFBIG), which the writer
// reports and gives back, instead of ending the process (SIGXFSZ). For a program's main;
// nothing where the system has no such signal.
void FailWritesBeyondTheFileSizeLimit();

} // namespace qz::platform
