#pragma once
// What the server tells its service manager (systemd, Type=notify): ready
// once every service has started (with the control port in the status text),
// reloading while a restart request replaces the services, stopping when the
// run ends. Without a service manager (NOTIFY_SOCKET unset) nothing is sent.
//
// The status text after READY is "Vandra Server ready on control port N", so
// a supervisor or a test learns the port a server chose for port 0.
//
// Threads: any; each call is one datagram.
#include <cstdint>

class ZRK_ServiceNotify
{
  public:
    static int Ready(uint16_t controlPort);
    static int Reloading();
    static int Stopping();
};
