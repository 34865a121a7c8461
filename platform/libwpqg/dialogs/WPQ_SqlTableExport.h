#pragma once
// One export of rows into a table of the user's ODBC data source, the way
// every results view exports (top files, categories, groups, classes,
// files): connect with the user configuration's ODBC settings, ask the
// table's name, then write every row in one transaction, so that the table
// holds all of the export or nothing of it.
//
// Safety: the table's name must be a plain name (letters, digits and '_',
// not beginning with a digit: ZRK_SqlInterface::IsValidName) and reaches
// SQL only quoted; every value is a bound parameter (ExecuteQuery of the
// SQL manager). A table that exists is used as it is, and the rows are
// added to it.
//
// Every step that fails tells the user why in a box of the parent (the
// driver's reason included) and rolls back what the transaction did; the
// caller then stops. GUI thread only; not copyable (the connection).
#include "sql/ZRK_SqlManager.h"

#include <cstdint>
#include <string>

class QWidget;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;

class WPQ_SqlTableExport
{
  public:
    // All borrowed; results is handed to the SQL manager.
    WPQ_SqlTableExport(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* results);
    WPQ_SqlTableExport(const WPQ_SqlTableExport&) = delete;
    WPQ_SqlTableExport& operator=(const WPQ_SqlTableExport&) = delete;

    // Connects to the user's data source. 0 after saying so when the
    // database export is not enabled in the options, or the connection
    // fails: "Unable to connect to the specified ODBC data source." and the
    // driver's reason on a line below, or failure with "%1" replaced by the
    // reason.
    int Connect(const char* failure = nullptr);
    // Asks the table's name ("Enter SQL Database Table Name"). 0 when the
    // user cancels or leaves it empty, or (said) for a name that is not a
    // plain name.
    int AskTableName();
    // Begins the transaction and creates the table, when it is missing,
    // with columns (the SQL manager's dialect tokens: {ID}, {DATETIME}, ...).
    int BeginTable(const char* columns);
    // The connection, for the rows' ExecuteQuery.
    ZRK_SqlManager* GetManager() { return &m_manager; }
    const char* GetTable() const { return m_table.c_str(); }
    // Commits; on failure as Fail.
    int Commit();
    // Rolls back, logs and shows what (a sentence) with the database's
    // reason; 0.
    int Fail(const char* what);

    // The date and time of an absolute time as the export columns take it
    // ("2026/12/15 10:11:12", local time).
    static std::string DateTime(uint64_t absTime);

  private:
    QWidget* m_parent;
    WPQ_ConfigUser* m_userConfig;
    ZRK_SqlManager m_manager;
    std::string m_table;
};
