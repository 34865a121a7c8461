#include "ZRK_System.h"

#include "ZRK_String.h"

#include <climits>
#include <unistd.h>

int ZRK_GetHostName(char* buffer, uint32_t size)
{
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    char name[HOST_NAME_MAX + 1];
    if (gethostname(name, sizeof name) != 0) return 0;
    name[HOST_NAME_MAX] = '\0'; // gethostname need not terminate a cut name
    return ZRK_StrCpyWhole(buffer, name, size);
}

uint32_t ZRK_GetProcId()
{
    return static_cast<uint32_t>(getpid());
}
