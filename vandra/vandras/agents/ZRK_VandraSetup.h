#pragma once
// "vandras -setup": the first configuration of a server, written before its
// first start (what an installer does on other systems), or a change of a
// stopped server's configuration. It loads the configurations as a start
// would (a new folder gets the defaults and the administrative account its
// password in "admin_password"), applies the options, saves the user
// configuration and exits without starting a service:
//
//   -web on|off          the web interface on (HTTPS: plain HTTP off) or off
//   -web_access_port N   the web port kept in the configuration
//   -control_port N      the control port kept in the configuration
//
// A server running on the same configuration folder would write its own
// configuration over the change when it stops: the step then refuses (101).
//
// Exit codes: 0 when the configuration was written; the start-up codes of
// ZRK_VandraCtrl.h when it could not be loaded (101, 104, 105, 107, 108); 1
// when it could not be saved.
class ZRK_VandraCtrl;

class ZRK_VandraSetup
{
  public:
    // The whole step on the program's command line; its exit code.
    static int Run(int argc, char** argv);

  private:
    // Applies the options to the loaded user configuration and saves it. 1
    // on success.
    static int Apply(ZRK_VandraCtrl* controller);
    // Prints what the configuration holds now.
    static void PrintSummary(ZRK_VandraCtrl* controller);
};
