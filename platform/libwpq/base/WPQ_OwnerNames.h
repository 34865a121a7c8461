#pragma once
// The one place where a uid becomes an owner name: the user name of the uid
// (getpwuid_r), or the uid's number when the system knows no such user.
// Names are cached for the life of the process; any thread may call.
#include <cstddef>
#include <sys/types.h>

// The uid of a file whose owner the scanner cannot tell (a file of a share
// walked through SMB, where owners are the server's accounts): its owner
// name is "Unknown".
constexpr uid_t WPQ_UNKNOWN_UID = static_cast<uid_t>(-1);

// Writes the owner name of uid into buffer (always terminated); returns 1
// when it fit whole.
int WPQ_GetOwnerName(uid_t uid, char* buffer, size_t size);
