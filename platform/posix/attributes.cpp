#include "platform/posix/attributes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#ifdef __linux__
#include <sys/xattr.h>
#endif

namespace qz::platform {

namespace {

#ifdef __linux__

// The names of a file's extended attributes; false when they cannot be read.
bool ListNames(int fd, std::vector<std::string>& names) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t size = ::flistxattr(fd, buffer.data(), buffer.size());
        if (size >= 0) {
            buffer.resize(static_cast<std::size_t>(size));
            break;
        }
        if (errno == ENOTSUP) {
            buffer.clear(); // a file system without them: there are none to keep
            break;
        }
        if (errno != ERANGE) {
            return false;
        }
        const ssize_t needed = ::flistxattr(fd, nullptr, 0);
        if (needed < 0) {
            return false;
        }
        buffer.assign(static_cast<std::size_t>(needed) + 64, '\0'); // it may grow meanwhile
    }
    for (std::size_t at = 0; at < buffer.size();) {
        const std::size_t end = buffer.find('\0', at);
        names.emplace_back(buffer, at, end - at);
        at = end == std::string::npos ? buffer.size() : end + 1;
    }
    return true;
}

// The value of one attribute; false when it cannot be read (ENODATA: absent).
bool ValueOf(int fd, const std::string& name, std::string& value) {
    value.assign(256, '\0');
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (size >= 0) {
            value.resize(static_cast<std::size_t>(size));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
        const ssize_t needed = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (needed < 0) {
            return false;
        }
        value.assign(static_cast<std::size_t>(needed) + 64, '\0');
    }
}

// Makes the new file's attributes the old file's: each copied unless the new file has it
// already (a security label given at creation), each one the old file lacks removed (an
// ACL inherited from the folder's default).
bool CopyExtendedAttributes(int oldFd, int fd) {
    std::vector<std::string> oldNames;
    std::vector<std::string> newNames;
    if (!ListNames(oldFd, oldNames) || !ListNames(fd, newNames)) {
        return false;
    }
    std::string value;
    std::string present;
    for (const auto& name : oldNames) {
        if (!ValueOf(oldFd, name, value)) {
            return false; // unreadable (user.* of a file its writer may not read)
        }
        if (ValueOf(fd, name, present) && present == value) {
            continue;
        }
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    for (const auto& name : newNames) {
        if (std::find(oldNames.begin(), oldNames.end(), name) == oldNames.end() &&
            ::fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) {
            return false;
        }
    }
    return true;
}

#else

bool CopyExtendedAttributes(int, int) {
    return true;
}

#endif

} // namespace

bool TakeAttributesOf(int oldFd, const struct stat& old, int fd) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) {
        return false;
    }
    // Owner first: a change of owner clears the set-id bits, and the ACL needs the owner's
    // rights. Only root may give a file away; a member of its group may still keep that.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    if (!CopyExtendedAttributes(oldFd, fd)) {
        return false;
    }
    // Last, as an ACL's mask sets the group bits; the old mode agrees with the old mask.
    if (::fchmod(fd, old.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0) {
        return false;
    }
    // The system may drop what it does not let this writer give (a set-group-ID bit).
    return now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
           (now.st_mode & 07777) == (old.st_mode & 07777);
}

} // namespace qz::platform
