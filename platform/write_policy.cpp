#include "platform/write_policy.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace qz::platform {

namespace {

// Puts the old content and length back after a failed write in place. Its own failures
// are not reported: the first failure is what the user learns.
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

bool IsAlphanumeric(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

void WriteOver(InPlaceFile& file, std::string_view bytes) {
    file.Lock();
    const std::uint64_t oldSize = file.Size();
    const std::optional<std::string> old = file.Read(oldSize);
    const std::uint64_t newSize = bytes.size();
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
        file.WriteAt(first, 0);
        length = std::max(length, newSize);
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

std::string TemporaryName(std::string_view prefix, const TemporaryOwner& owner,
                          std::string_view unique) {
    std::string name(prefix);
    name += std::to_string(owner.pid);
    name += '-';
    name += owner.start;
    name += '.';
    name += unique;
    name += ".tmp";
    return name;
}

std::optional<TemporaryOwner> TemporaryOwnerOf(std::string_view name, std::string_view prefix) {
    constexpr std::string_view kEnd = ".tmp";
    if (!name.starts_with(prefix) || !name.ends_with(kEnd)) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - kEnd.size());
    const auto uniqueDot = rest.rfind('.');
    if (uniqueDot == std::string_view::npos || uniqueDot + 1 == rest.size()) {
        return std::nullopt;
    }
    rest = rest.substr(0, uniqueDot);
    const auto ownerDot = rest.rfind('.');
    const std::string_view owner =
        ownerDot == std::string_view::npos ? rest : rest.substr(ownerDot + 1);
    if (ownerDot == std::string_view::npos && !prefix.empty() && !prefix.ends_with('.')) {
        return std::nullopt;
    }
    const auto dash = owner.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == owner.size()) {
        return std::nullopt;
    }
    TemporaryOwner result;
    const auto [end, error] = std::from_chars(owner.data(), owner.data() + dash, result.pid);
    if (error != std::errc{} || end != owner.data() + dash) {
        return std::nullopt;
    }
    const std::string_view start = owner.substr(dash + 1);
    if (!std::all_of(start.begin(), start.end(), IsAlphanumeric)) {
        return std::nullopt;
    }
    result.start = std::string(start);
    return result;
}

void RemoveLeftovers(const std::function<void(const std::function<void(std::string_view)>&)>& list,
                     std::string_view prefix,
                     const std::function<bool(const TemporaryOwner&)>& runs,
                     const std::function<void(const std::string&)>& remove) {
    std::vector<std::string> gone;
    list([&](std::string_view name) {
        if (const auto owner = TemporaryOwnerOf(name, prefix); owner && !runs(*owner)) {
            gone.emplace_back(name);
        }
    });
    for (const std::string& name : gone) {
        remove(name);
    }
}

} // namespace qz::platform
