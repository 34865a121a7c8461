#pragma once
// The batch classification of network shares that the servers dialog and
// the shares dialog start (their BatchClassify slots): the classification
// commands are chosen out of the server's, the chosen servers and shares
// added, and a new batch command named "Batch File Classification (date
// time)" is stored on the server, started, and followed in the batch run
// dialog.
//
// Storing and starting either complete or leave the server as it was: a
// start the server refuses, or one whose tasks do not cover every chosen
// share with every chosen command (a command deleted meanwhile, a share
// left out), stops and deletes the stored batch command, and the user is
// told which step failed and why (ZRK_ClnSteps). A batch command without a
// share or a command is never sent.
//
// Use, on the slot's stack: ChooseCommands (0 ends the slot), AddShare for
// each chosen share, Submit. Requests go through the session's connection.
// GUI thread only.
#include "ZRK_List.h"
#include "ZRK_String.h"
#include "jobs/ZRK_BatchCommand.h"

#include <QString>

#include <cstdint>

class QWidget;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ClnSession;

class ZRK_ClnBatchClassify
{
  public:
    // dialog: the parent of the chooser and the run dialog; logPrefix heads
    // the log lines ("ZRK_ClsNetDlg::BatchClassify: ").
    ZRK_ClnBatchClassify(QWidget* dialog, ZRK_ClnSession* session, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                         const char* logPrefix);
    ZRK_ClnBatchClassify(const ZRK_ClnBatchClassify&) = delete;
    ZRK_ClnBatchClassify& operator=(const ZRK_ClnBatchClassify&) = delete;

    // Reads the server's classification commands and lets the user choose
    // some, with the report options of the dialog: perServer 1 offers one
    // report per server or per share (the process mode follows the choice),
    // 0 only one per share. 1 with the commands in the batch command; 0 when
    // they could not be read (logged), there are none (told), or the user
    // chose none.
    int ChooseCommands(int perServer);
    // Adds a share (its network path) under its server (host: "host" or
    // "host:port"; a server already added takes it). 0 when it cannot be
    // added (logged).
    int AddShare(const char* host, const char* networkPath);
    // Stores the batch command under its dated name, starts it, then runs
    // the batch run dialog over it. 1 when it was started; 0 after a
    // failure (told, and the server left as it was).
    int Submit();

    ZRK_BatchCommand* GetCommand() { return &m_batch; }
    // The name it was stored under (empty before Submit).
    const char* GetName() const { return m_name; }

  private:
    // Logs "<prefix><what> - <name>" at level 5.
    void Log(const char* what, const char* name);
    // The number of shares the started tasks ought to hold in all.
    uint32_t ExpectedTaskShares();

    QWidget* m_dialog;
    ZRK_ClnSession* m_session;
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    QString m_logPrefix;
    ZRK_BatchCommand m_batch;
    char m_name[ZRK_NAME_SIZE] = "";
};
