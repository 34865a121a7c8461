/*
 * Sends the server's state changes to systemd through sd_notify, returning 1 when sent and 0 for
 * both a missing service manager and a failed send.
 */
#include "agents/ZRK_ServiceNotify.h"

#include <cstdio>
#include <systemd/sd-daemon.h>

int ZRK_ServiceNotify::Ready(uint16_t controlPort, uint16_t webPort)
{
    char text[160];
    if (webPort)
        snprintf(text, sizeof text, "READY=1\nSTATUS=Vandra Server ready on control port %u, web port %u",
                 unsigned(controlPort), unsigned(webPort));
    else
        snprintf(text, sizeof text, "READY=1\nSTATUS=Vandra Server ready on control port %u", unsigned(controlPort));
    // First argument 0 keeps NOTIFY_SOCKET in the environment; unsetting it would silence later
    // calls.
    return sd_notify(0, text) > 0 ? 1 : 0;
}

int ZRK_ServiceNotify::Reloading()
{
    // systemd treats the service as reloading until Ready sends READY=1 again.
    return sd_notify(0, "RELOADING=1\nSTATUS=Vandra Server restarting its services") > 0 ? 1 : 0;
}

int ZRK_ServiceNotify::Stopping()
{
    return sd_notify(0, "STOPPING=1\nSTATUS=Vandra Server stopping") > 0 ? 1 : 0;
}
