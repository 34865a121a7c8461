#pragma once
// What the server tells its service manager (systemd, Type=notify): ready
// once every service has started (with the control port in the status text),
// reloading while a restart request replaces the services, stopping when the
// run ends. Without a service manager (NOTIFY_SOCKET unset) nothing is sent.
//
// The status text after READY is "Vandra Server ready on control port N",
// with ", web port M" while the web server runs, so a supervisor or a test
// learns the ports a server chose for port 0.
//
// Threads: any; each call is one datagram.
#include <cstdint>

class ZRK_ServiceNotify
{
  public:
    static int Ready(uint16_t controlPort, uint16_t webPort = 0);
    static int Reloading();
    static int Stopping();
};
