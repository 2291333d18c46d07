#pragma once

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

// The German message of a failure: "Datei nicht gefunden", "Ungültiger Dateiname",
// "Zu viele geöffnete Dateien", "Dateizugriff verweigert", or "E/A-Fehler n" with the
// system's own error code n.
std::string InOutErrorMessage(FailureKind kind, int code);

// An input/output failure: its kind, the system's error code and the German message.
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
// Throws InOutError at the first step that fails, also when fill throws it.
//
// What every implementation keeps to:
// - A file of its own (a plain file, or the file at the end of a chain of links) is replaced
//   as a whole or not at all: the bytes go to a new hidden file beside it, opened for its
//   writer only, are flushed to the disk, and only then take the name over. On any failure,
//   also an exception out of fill, the new file is removed: an existing file keeps its
//   content, a missing one stays missing. Concurrent writers leave one complete output.
//   The link itself stays a link; a replaced file keeps its permission bits (and its owner
//   where the system allows); a new one gets the system's default for new files.
// - An existing file that its user may not write stays protected: the failure is reported
//   as access denied, never replaced by the new file.
// - Targets that are no file of their own (devices such as /dev/null or /dev/stdout, pipes)
//   and a writable file in a folder that does not let it be replaced are written in place:
//   emptied and written, so that a failure leaves a prefix there.
// - The message names the cause the user can act on (the folder, the name, the permission),
//   the same as for a file written in place; never the hidden file's name.
void WriteFile(const std::string& path, const std::function<void(ByteOutput&)>& fill);

} // namespace qz::platform
