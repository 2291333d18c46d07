#pragma once

#include "platform/file_output.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// How a file is written, once for every system: the order of the decisions (replace or
// write in place), the in-place write that gives the old content back when it fails, and
// the names of the temporary files with their clean-up. Each system supplies the small
// primitives below (platform/posix, platform/windows).
namespace qz::platform {

using Fill = std::function<void(ByteOutput&)>;

// Bytes kept in memory, for a write that must know its size before it starts.
class MemoryOutput final : public ByteOutput {
public:
    void Write(std::string_view bytes) override { bytes_.append(bytes); }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A regular file open for writing in place. Every call throws InOutError on failure.
class InPlaceFile {
public:
    virtual ~InPlaceFile() = default;
    // One in-place writer of this file at a time, where the system has locks.
    virtual void Lock() = 0;
    virtual std::uint64_t Size() = 0;
    // Throws, before anything changed, when the file cannot hold length bytes for this
    // process (a file-size limit) or when that much is more than a write in place keeps in
    // memory (kMaxInPlaceSize).
    virtual void CheckLength(std::uint64_t length) = 0;
    // The first size bytes; nullopt when the file may be written but not read.
    virtual std::optional<std::string> Read(std::uint64_t size) = 0;
    // Room for size bytes from the start without changing the length or a byte; false
    // where the system cannot reserve. A full disk or a quota throws.
    virtual bool Reserve(std::uint64_t size) = 0;
    virtual void WriteAt(std::string_view bytes, std::uint64_t offset) = 0;
    virtual void SetLength(std::uint64_t length) = 0;
    // Everything on the disk, then the file released. When the release fails the file
    // stays open, so that the old content can still be given back through it.
    virtual void Close() = 0;
};

// The largest old or new content a write in place takes: both are held in memory, so a
// larger target is refused before anything changes instead of running out of memory.
inline constexpr std::uint64_t kMaxInPlaceSize = std::uint64_t{256} << 20;

// Writes bytes over the file's content. The old content is read first; room is reserved
// so that the length never changes before content is written (without a reservation the
// part beyond the old end goes first, so the length grows only by new bytes); then the
// content is written from the start in one write. A shorter content empties the file
// first (after writing its first byte again, to learn whether it takes writes) and
// reserves the old content's room again, because a cut inside the content can show zeros
// to a reader. When a step after the first changed byte fails (a write that
// took only part of its bytes, the flush, the close), the old content and length are
// written back before the failure is reported. No step ever makes the file
// longer than its bytes, so it never shows bytes that neither content holds.
void WriteOver(InPlaceFile& file, std::string_view bytes);

// The new content of an existing file, written beside it until it takes its place.
class Replacement {
public:
    virtual ~Replacement() = default; // removes it unless it took the old file's place
    virtual ByteOutput& Output() = 0;
    // Gives it what the old file is (owner, group, mode, attributes); false when it cannot
    // be all of that exactly.
    virtual bool TakeOverAttributes() = 0;
    // What was written, for writing it in place instead.
    virtual std::string Bytes() = 0;
    // Flushes it and puts it in the old file's place in one step. false when the old file
    // cannot be replaced now but may be written (another program holds it without sharing
    // its removal); then nothing has changed.
    virtual bool Commit() = 0;
};

// An existing regular file, as the system found it when it opened it for writing.
class ExistingFile {
public:
    virtual ~ExistingFile() = default;
    // Only a write in place keeps what it is: several hard links, a folder that lets no
    // file be renamed over it.
    virtual bool MustStayInPlace() = 0;
    // The new content beside it; nullptr when the folder takes no new file (any other
    // failure throws).
    virtual std::unique_ptr<Replacement> NewReplacement() = 0;
    // The file open for writing in place (opened again if it had to be released).
    virtual InPlaceFile& InPlace() = 0;
};

// The decisions for an existing regular file: in place when it must stay, when the folder
// takes no new file, when the new file cannot take over its attributes or when the old
// one cannot be replaced now; otherwise replaced as a whole. fill runs once; an exception
// out of it leaves the file untouched.
void WriteExisting(ExistingFile& file, const Fill& fill);

// Temporary names: "<prefix><target>.<pid>-<start>.<unique>.tmp". The prefix is fixed and
// no user's choice; the target's own name (its first kMaxTargetInName bytes) tells which
// file it was for; start tells this run of process pid from an earlier one of the same
// number (the boot's id and the start time, or the creation time).
struct TemporaryOwner {
    std::uint64_t pid = 0;
    std::string start; // letters and digits
};

inline constexpr std::size_t kMaxTargetInName = 64;

std::string TemporaryName(std::string_view prefix, std::string_view target,
                          const TemporaryOwner& owner, std::string_view unique);

// The writer of a temporary name made for this target with this prefix, if it is one.
std::optional<TemporaryOwner> TemporaryOwnerOf(std::string_view name, std::string_view prefix,
                                               std::string_view target);

// Removes, of the names listed, the temporary files made for target whose writers are gone;
// any name that is not all of that form is kept. gone(owner): whether that writer surely no
// longer runs (false when in doubt); remove(name) removes it if it is the user's own file,
// failures ignored.
void RemoveLeftovers(const std::function<void(const std::function<void(std::string_view)>&)>& list,
                     std::string_view prefix, std::string_view target,
                     const std::function<bool(const TemporaryOwner&)>& gone,
                     const std::function<void(const std::string&)>& remove);

} // namespace qz::platform
