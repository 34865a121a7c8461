#pragma once
// libmicrohttpd, loaded when the process first starts a web server.
//
// The library and GnuTLS with the libraries it needs in turn cost every
// process a millisecond or two of loading and symbol binding at start, while
// only the server runs a web server. So it is not linked: ZRK_HttpServer
// asks for it when it starts (ZRK_SharedLibrary) and calls the functions
// bound here. It stays loaded until the process ends.
//
// Threads: Get may be called from any thread; the first call loads, callers
// meanwhile wait for it. The table it returns is never changed afterwards.
#include <cstdint>
#include <microhttpd.h>

class WPQ_HttpLibrary
{
  public:
    // The functions of the library ZRK_HttpServer calls, under their own types.
    struct Api {
        decltype(&MHD_is_feature_supported) isFeatureSupported;
        decltype(&MHD_start_daemon) startDaemon;
        decltype(&MHD_stop_daemon) stopDaemon;
        decltype(&MHD_get_daemon_info) getDaemonInfo;
        decltype(&MHD_get_connection_info) getConnectionInfo;
        decltype(&MHD_get_connection_values) getConnectionValues;
        decltype(&MHD_get_connection_values_n) getConnectionValuesN;
        decltype(&MHD_lookup_connection_value) lookupConnectionValue;
        decltype(&MHD_create_post_processor) createPostProcessor;
        decltype(&MHD_post_process) postProcess;
        decltype(&MHD_destroy_post_processor) destroyPostProcessor;
        decltype(&MHD_create_response_from_buffer) createResponseFromBuffer;
        decltype(&MHD_create_response_from_fd) createResponseFromFd;
        decltype(&MHD_add_response_header) addResponseHeader;
        decltype(&MHD_queue_response) queueResponse;
        decltype(&MHD_destroy_response) destroyResponse;
    };

    // The bound functions; null with err ZRK_ERR_NOT_SUPPORTED when the
    // library or one of its functions cannot be found (the loader's reason
    // goes to the report function once).
    static const Api* Get(uint32_t* err);
};
