#pragma once

#include <sys/stat.h>

namespace qz::platform {

// Gives the file open as fd the owner, group, extended attributes (the access ACL among
// them) and mode of the file open as oldFd, whose status is old. False when any of them
// cannot be given exactly: the caller then keeps the old file and writes it in place,
// rather than replace it with a file of another owner or wider rights.
bool TakeAttributesOf(int oldFd, const struct stat& old, int fd);

} // namespace qz::platform
