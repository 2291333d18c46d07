#include "platform/file_output.h"

#include <cerrno>
#include <unistd.h>

// A page in the browser has no files the user could find again: its export is a download of
// the bytes (export/ formats them into memory), and nothing here needs randomness.
namespace qz::platform {

void DescriptorOutput::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw InOutError(FailureKind::Other, errno);
        }
        if (written == 0) {
            throw InOutError(FailureKind::Other, EIO);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void WriteFile(const std::string& /*path*/, const std::function<void(ByteOutput&)>& /*fill*/) {
    // Refused before anything is written, so no caller mistakes it for a saved file.
    throw InOutError(FailureKind::AccessDenied, EACCES);
}

void FailWritesBeyondTheFileSizeLimit() {} // no files to limit

} // namespace qz::platform
