#pragma once
// What the dialogs of the client start in the main window, which lies above
// them: a classification of inputs they chose, a network drive connected
// from the server browser, a report in the results dialog. The window
// implements it and gives it to its session (ZRK_ClnSession::SetActions);
// a dialog calls it on the GUI thread while the window lives.
#include "ZRK_List.h"

#include <cstdint>

class ZRK_ClsReport;
class ZRK_SearchRuleSet;

class ZRK_ClnActions
{
  public:
    virtual ~ZRK_ClnActions() = default;

    // A new run over inputs (names: paths, values: input kinds): the
    // classification dialog, a new command named after it, its progress and
    // results. 1 when it was started and its final status was read. The
    // list stays the caller's.
    virtual int DoClassifyFiles(ZRK_List<uint32_t>* inputs) = 0;
    // 1 when DoConnectNetworkDrive may be offered (the browser's Connect).
    virtual int CanConnectNetworkDrive() const = 0;
    // Connects one network drive on the server from the connect dialog. 1
    // only when the server reported it connected.
    virtual int DoConnectNetworkDrive() = 0;
    // Runs the results dialog over report and rules while the server's
    // configurations are lent to it; 1 when it ran and the connection it
    // began with is still the one in hand (the rules may go back).
    virtual int ShowResults(ZRK_ClsReport* report, ZRK_SearchRuleSet* rules) = 0;
};
