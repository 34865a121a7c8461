#include "ZRK_Capabilities.h"

#include "ZRK_Error.h"

#include <cerrno>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

int ZRK_ClearInheritedCapabilities(uint32_t* err)
{
    // The ambient set first: the kernel keeps it a subset of the inheritable
    // set, so clearing that would clear it too, but a kernel without ambient
    // capabilities (EINVAL) has nothing to clear there.
    if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL)
        return ZRK_Fail(err, ZRK_ErrorFromErrno());
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    if (!data[0].inheritable && !data[1].inheritable) return 1;
    data[0].inheritable = data[1].inheritable = 0;
    if (syscall(SYS_capset, &header, data) != 0) return ZRK_Fail(err, ZRK_ErrorFromErrno());
    return 1;
}
