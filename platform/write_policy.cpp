#include "platform/write_policy.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace qz::platform {

namespace {

// Puts the old content and length back after a failed write in place. lengthNow is the
// longest the file may have become (a write that failed may have taken part of its bytes).
// Its own failures are not reported: the first failure is what the user learns.
void GiveBack(InPlaceFile& file, const std::string& old, std::uint64_t lengthNow) {
    try {
        file.WriteAt(old, 0);
        if (lengthNow > old.size()) {
            file.SetLength(old.size());
        }
        file.Close();
    } catch (const InOutError&) {
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

void WriteOver(InPlaceFile& file, std::string_view bytes) {
    file.Lock();
    const std::uint64_t oldSize = file.Size();
    const std::uint64_t newSize = bytes.size();
    // The old content must fit again wherever the write stops, and the new one at all.
    file.CheckLength(std::max(oldSize, newSize));
    const std::optional<std::string> old = file.Read(oldSize);
    const bool shrinks = newSize < oldSize;
    const bool reserved = newSize == 0 || shrinks || file.Reserve(newSize);
    bool roomBeyondTheEnd = false;
    std::uint64_t length = oldSize; // as the writes below leave it
    try {
        std::string_view first = bytes;
        if (shrinks) {
            // Emptied first, never cut inside the content: a cut there zeroes the rest of the
            // cached page, and a reader that took the old length a moment before copies those
            // zeros (Linux). A byte the file already holds is written first, so a file that
            // takes no write is left whole; the freed room is taken back at once, so the old
            // content still fits if a later step fails.
            if (old) {
                file.WriteAt(std::string_view(*old).substr(0, 1), 0);
            }
            file.SetLength(0);
            length = 0;
            roomBeyondTheEnd = file.Reserve(oldSize);
        } else if (!reserved && newSize > oldSize) {
            // The part beyond the old end first: running out of room there leaves the old
            // content, and nothing but new bytes ever lengthens the file.
            length = newSize;
            file.WriteAt(bytes.substr(static_cast<std::size_t>(oldSize)), oldSize);
            first = bytes.substr(0, static_cast<std::size_t>(oldSize));
        }
        // Counted before the write: one that fails may have taken part of its bytes.
        length = std::max(length, static_cast<std::uint64_t>(first.size()));
        file.WriteAt(first, 0);
        if (roomBeyondTheEnd) {
            file.SetLength(newSize); // the length stays; the room beyond it is freed
        }
        file.Close();
    } catch (const InOutError&) {
        if (old) {
            GiveBack(file, *old, length);
        }
        throw;
    }
}

void WriteExisting(ExistingFile& file, const Fill& fill) {
    const auto inPlace = [&](std::string_view bytes) { WriteOver(file.InPlace(), bytes); };
    const auto gathered = [&] {
        MemoryOutput bytes;
        fill(bytes); // an exception here touches nothing
        return bytes.Bytes();
    };
    if (file.MustStayInPlace()) {
        inPlace(gathered());
        return;
    }
    std::unique_ptr<Replacement> content = file.NewReplacement();
    if (!content) {
        inPlace(gathered()); // the folder is closed to new files, the file is not
        return;
    }
    fill(content->Output());
    if (content->TakeOverAttributes() && content->Commit()) {
        return;
    }
    // The new file cannot be what the old one was, or cannot take its place: the old one
    // takes the bytes instead.
    const std::string bytes = content->Bytes();
    content.reset();
    inPlace(bytes);
}

namespace {

// The target's part of a temporary name: its first bytes, never cut inside a UTF-8
// character, so that a long name never makes the temporary one too long.
std::string_view TargetPart(std::string_view target) {
    std::size_t keep = std::min(target.size(), kMaxTargetInName);
    while (keep > 0 && keep < target.size() &&
           (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return target.substr(0, keep);
}

} // namespace

std::string TemporaryName(std::string_view prefix, std::string_view target,
                          const TemporaryOwner& owner, std::string_view unique) {
    // Appended piece by piece: g++ 12 takes "." + string for an overlapping copy.
    std::string name(prefix);
    name += TargetPart(target);
    name += '.';
    name += std::to_string(owner.pid);
    name += '-';
    name += owner.start;
    name += '.';
    name += unique;
    name += ".tmp";
    return name;
}

std::optional<TemporaryOwner> TemporaryOwnerOf(std::string_view name, std::string_view prefix,
                                               std::string_view target) {
    constexpr std::string_view kEnd = ".tmp";
    const std::string_view stem = TargetPart(target);
    if (!name.starts_with(prefix) || !name.substr(prefix.size()).starts_with(stem) ||
        !name.ends_with(kEnd)) {
        return std::nullopt;
    }
    const std::size_t from = prefix.size() + stem.size();
    if (name.size() < from + kEnd.size() || name[from] != '.') {
        return std::nullopt;
    }
    // What is left is "<pid>-<start>.<unique>", each part whole.
    const std::string_view rest = name.substr(from + 1, name.size() - from - 1 - kEnd.size());
    const auto dash = rest.find('-');
    const auto dot = rest.find('.');
    if (dash == std::string_view::npos || dot == std::string_view::npos || dash == 0 || dash > 10 ||
        dot < dash + 2 || dot + 1 == rest.size() || rest[0] == '0') {
        return std::nullopt;
    }
    const std::string_view pid = rest.substr(0, dash);
    const std::string_view start = rest.substr(dash + 1, dot - dash - 1);
    const std::string_view unique = rest.substr(dot + 1);
    if (!std::all_of(pid.begin(), pid.end(), IsDigit) ||
        !std::all_of(start.begin(), start.end(), IsAlphanumeric) ||
        !std::all_of(unique.begin(), unique.end(), IsAlphanumeric)) {
        return std::nullopt;
    }
    TemporaryOwner result;
    std::from_chars(pid.data(), pid.data() + pid.size(), result.pid);
    result.start = std::string(start);
    return result;
}

void RemoveLeftovers(const std::function<void(const std::function<void(std::string_view)>&)>& list,
                     std::string_view prefix, std::string_view target,
                     const std::function<bool(const TemporaryOwner&)>& gone,
                     const std::function<void(const std::string&)>& remove) {
    std::vector<std::string> leftovers;
    list([&](std::string_view name) {
        if (const auto owner = TemporaryOwnerOf(name, prefix, target); owner && gone(*owner)) {
            leftovers.emplace_back(name);
        }
    });
    for (const std::string& name : leftovers) {
        remove(name);
    }
}

} // namespace qz::platform
