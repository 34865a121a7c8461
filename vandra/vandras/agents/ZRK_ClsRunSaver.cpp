/*
 * Supplies the callback that saves a run's report. For binds the controller to Save, which copies
 * both configurations under the controller's lock and then runs the saver on those copies with the
 * lock released.
 */
#include "agents/ZRK_ClsRunSaver.h"

#include "agents/ZRK_VandraCtrl.h"
#include "config/ZRK_ClsConfigUser.h"
#include "reports/ZRK_ClsReportManager.h"
#include "sql/ZRK_SqlManager.h"
#include "writers/WPQ_RunReportSaver.h"

#include <memory>

ZRK_ClsManager::ReportSaver ZRK_ClsRunSaver::For(ZRK_VandraCtrl* controller)
{
    // The callback keeps a plain pointer, so the controller must outlive it.
    return [controller](const ZRK_ClsCommand& command, ZRK_ClsReport* report, std::string* where, std::string* why) {
        return Save(controller, command, report, where, why);
    };
}

int ZRK_ClsRunSaver::Save(ZRK_VandraCtrl* controller, const ZRK_ClsCommand& command, ZRK_ClsReport* report,
                          std::string* where, std::string* why)
{
    // The save may take long (a large report, a full database server): it
    // works on a copy, so no lock is held meanwhile.
    std::unique_ptr<WPQ_Config> product;
    // Cloned onto the product copy, so it is declared after it to be destroyed first. Both outlive
    // the saver, whose connector below uses these settings through a plain pointer.
    std::unique_ptr<ZRK_ClsConfigUser> settings;
    {
        ZRK_VandraCtrl::ConfigHold hold(controller);
        product = std::make_unique<WPQ_Config>(*controller->GetConfig());
        settings.reset(controller->GetUserConfig()->Clone(product.get()));
    }
    if (!settings) {
        *why = "not enough memory for the settings";
        return 0;
    }
    WPQ_RunReportSaver saver(product.get(), settings.get(), controller->GetOptions());
    saver.SetConfiningFolder(settings->GetReportsDir());
    ZRK_ClsConfigUser* odbc = settings.get();
    saver.SetConnector([odbc](ZRK_SqlManager* manager, std::string* reason) {
        return ZRK_ClsReportManager::ConnectDatabase(manager, odbc, reason);
    });
    return saver.Save(command, report, where, why);
}
