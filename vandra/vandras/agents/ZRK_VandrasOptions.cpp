#include "agents/ZRK_VandrasOptions.h"

#include "ZRK_ConfigObj.h"

#include <cstring>

namespace
{

struct Option {
    const char* name;
    int setupOnly; // meaningful only with -setup
};

// Every option of the program ("-name"; the help spellings are read before
// the options are parsed).
constexpr Option kOptions[] = {
    {"console", 0},     {"control_port", 0},  {"web_access_port", 0}, {"login_timeout", 0}, {"max_connections", 0},
    {"upload_rate", 0}, {"upload_window", 0}, {"conf_name", 0},       {"setup", 0},         {"web", 1},
};

constexpr const char* kHelpWords[] = {"-help", "--help", "-h"};

constexpr const char* kUsage =
    "Usage: vandras [-console] [-control_port N] [-web_access_port N] [-login_timeout S] [-max_connections N] "
    "[-upload_rate K] [-upload_window S] [-conf_name NAME]\n"
    "  or:  vandras -setup [-web on|off] [-web_access_port N] [-control_port N] [-conf_name NAME]\n"
    "  or:  vandras -help\n"
    "\n"
    "Vandra Server: keeps classification commands, periodic jobs, batch commands\n"
    "and space monitors, runs them and stores every result in its report store.\n"
    "Clients (vandra -server_...) connect over TLS on the control port or on the\n"
    "local socket; browsers on the web port (HTTPS) when the web interface is on.\n"
    "\n"
    "Options:\n"
    "  -console             run in a terminal: every message on the screen; Esc or\n"
    "                       Ctrl-C stops the server (exit code 0, 1 when it could\n"
    "                       not start)\n"
    "  -control_port N      listen for clients on port N for this run (0: any free\n"
    "                       port; default: the configuration's, else 9191)\n"
    "  -web_access_port N   serve the web interface on port N for this run, when it\n"
    "                       is switched on (default: the configuration's, else 9192)\n"
    "  -login_timeout S     seconds a client may take to log in on the control port,\n"
    "                       or to send a request's head to the web interface, before\n"
    "                       its connection is closed (1 to 3600, default 10)\n"
    "  -max_connections N   connections the control port and the local socket hold\n"
    "                       together (64 to 65535, default 1000); when all are taken\n"
    "                       a new one takes the place of one that has not logged in\n"
    "  -upload_rate K       KiB a second an upload of a report must move at least,\n"
    "                       over each -upload_window, or it is ended (1 to 1048576,\n"
    "                       default 64)\n"
    "  -upload_window S     seconds over which that rate is measured (1 to 3600,\n"
    "                       default 60)\n"
    "  -conf_name NAME      the product configuration's name (default vandrag)\n"
    "  -setup               write the configuration and the administrative password\n"
    "                       and exit, without starting the server (the first\n"
    "                       configuration of a new server, or a change while it is\n"
    "                       stopped); -web_access_port and -control_port are then\n"
    "                       kept in the configuration\n"
    "  -web on|off          with -setup: switch the web interface on (HTTPS, with\n"
    "                       the server's certificate) or off\n"
    "  -help, --help, -h    show this text and exit\n"
    "\n"
    "Without -console the server runs in the foreground as a service: systemd's\n"
    "Type=notify (the unit vandras.service) or any other supervisor; SIGTERM stops\n"
    "it. Its configuration, certificate, reports and the file admin_password (the\n"
    "administrative account's password, written on the first start) are in\n"
    "$VANDRA_HOME, else ~/.config/vandra; under systemd in /var/lib/vandra.\n"
    "\n"
    "Environment:\n"
    "  VANDRA_HOME          the configuration folder\n"
    "  VANDRA_SOCKET        the local socket (default vandras.sock in that folder)\n"
    "\n"
    "Exit codes: 0 after a stop (or -setup, -help); 101 another server runs with\n"
    "this configuration folder; 104 the command line is malformed; 105 the product\n"
    "configuration cannot be loaded; 106 the services did not start; 107 the user\n"
    "configuration cannot be read; 108 it is damaged and cannot be reset.\n";

const Option* Find(const char* name)
{
    for (const Option& option : kOptions)
        if (strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

int HasWord(int argc, char** argv, const char* word)
{
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], word) == 0) return 1;
    return 0;
}

} // namespace

int ZRK_VandrasOptions::IsHelp(int argc, char** argv)
{
    for (const char* word : kHelpWords)
        if (HasWord(argc, argv, word)) return 1;
    return 0;
}

int ZRK_VandrasOptions::IsSetup(int argc, char** argv)
{
    return HasWord(argc, argv, "-setup");
}

void ZRK_VandrasOptions::PrintUsage(FILE* out)
{
    fputs(kUsage, out);
    fflush(out);
}

int ZRK_VandrasOptions::Check(ZRK_ConfigObj* options, std::string* why)
{
    const int setup = options->IsFieldExists("setup");
    for (uint32_t i = 0; i < options->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        if (!options->GetFieldByIndex(i, &field) || !field) continue;
        const Option* option = Find(field->GetName());
        if (!option) {
            *why = std::string("unknown option -") + field->GetName() + " (vandras -help lists the options)";
            return 0;
        }
        if (option->setupOnly && !setup) {
            *why = std::string("-") + field->GetName() + " is an option of -setup";
            return 0;
        }
        char value[16] = "";
        if (strcmp(option->name, "web") == 0 && (!options->GetField("web", value, sizeof value) ||
                                                 (strcmp(value, "on") != 0 && strcmp(value, "off") != 0))) {
            *why = "-web takes on or off";
            return 0;
        }
    }
    return 1;
}
