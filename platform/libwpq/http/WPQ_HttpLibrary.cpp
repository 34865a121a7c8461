/*
 * Binds libmicrohttpd's functions at run time into one table of function pointers. Get asks
 * ZRK_SharedLibrary::Once for a LoadedHttp, whose constructor names the library and fills the
 * table, with ok telling whether every function was bound.
 */
#include "http/WPQ_HttpLibrary.h"

#include "ZRK_SharedLibrary.h"

namespace
{

struct LoadedHttp {
    WPQ_HttpLibrary::Api api{};
    bool ok = false;

    LoadedHttp()
    {
        // The library's run-time name: its ABI version, the one the headers describe.
        ZRK_SharedLibrary library("libmicrohttpd.so.12");
        // The chain stops at the first name that cannot be bound, and the pointers after it stay
        // null from api{}, so the table is complete only when ok is true. A function added to Api
        // needs its own Bind here: without one its pointer stays null while ok can still be true.
        ok = library.Bind("MHD_is_feature_supported", &api.isFeatureSupported) &&
             library.Bind("MHD_start_daemon", &api.startDaemon) && library.Bind("MHD_stop_daemon", &api.stopDaemon) &&
             library.Bind("MHD_get_daemon_info", &api.getDaemonInfo) &&
             library.Bind("MHD_get_connection_info", &api.getConnectionInfo) &&
             library.Bind("MHD_get_connection_values", &api.getConnectionValues) &&
             library.Bind("MHD_get_connection_values_n", &api.getConnectionValuesN) &&
             library.Bind("MHD_lookup_connection_value", &api.lookupConnectionValue) &&
             library.Bind("MHD_create_post_processor", &api.createPostProcessor) &&
             library.Bind("MHD_post_process", &api.postProcess) &&
             library.Bind("MHD_destroy_post_processor", &api.destroyPostProcessor) &&
             library.Bind("MHD_create_response_from_buffer", &api.createResponseFromBuffer) &&
             library.Bind("MHD_create_response_from_fd", &api.createResponseFromFd) &&
             library.Bind("MHD_add_response_header", &api.addResponseHeader) &&
             library.Bind("MHD_queue_response", &api.queueResponse) &&
             library.Bind("MHD_destroy_response", &api.destroyResponse);
        if (!ok) library.ReportFailure("WPQ_HttpLibrary");
    }
};

} // namespace

const WPQ_HttpLibrary::Api* WPQ_HttpLibrary::Get(uint32_t* err)
{
    return ZRK_SharedLibrary::Once<LoadedHttp>(err);
}
