/*
 * Carries one export through a single SQL connection that the object holds from start to end. The
 * calls build on each other: Connect, AskTableName, BeginTable, the caller's own inserts through
 * the manager, then Commit. Each step returns 1 to go on or 0 to stop, and AskTableName leaves the
 * name that BeginTable creates or finds. Once a transaction may be open, errors go through Fail,
 * which ends it.
 */
#include "dialogs/WPQ_SqlTableExport.h"

#include "ZRK_DateRecord.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_DateText.h"
#include "base/WPQ_Prompter.h"
#include "config/WPQ_ConfigUser.h"
#include "dialogs/ZRK_EntryDlg.h"

namespace
{

const char* const kNotEnabled = "In order to enable database export, open the 'Options' dialog\n"
                                "and specify a valid ODBC data source, user name and password.";

QString Sentence(const char* what, const std::string& why)
{
    QString text = QString::fromUtf8(what);
    if (!why.empty()) text += "\n" + QString::fromUtf8(why.c_str());
    return text;
}

} // namespace

WPQ_SqlTableExport::WPQ_SqlTableExport(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig,
                                       ZRK_ConfigObj* results)
    : m_parent(parent), m_userConfig(userConfig), m_manager(config, userConfig, results)
{
}

int WPQ_SqlTableExport::Connect(const char* failure)
{
    // A null user configuration counts as export not enabled.
    if (!m_userConfig || !m_userConfig->GetEnableOdbc()) {
        WPQ_Prompter::Information(m_parent, kNotEnabled);
        return 0;
    }
    // Starts empty so that Sentence adds no second line when the connection gives no reason.
    char error[4096] = "";
    if (m_manager.Connect(m_userConfig->GetOdbcDataSource(), m_userConfig->GetOdbcUser(),
                          m_userConfig->GetOdbcPassword(), error, sizeof error))
        return 1;
    WPQ_Prompter::Critical(m_parent, failure ? QString::fromUtf8(failure).arg(QString::fromUtf8(error))
                                             : Sentence("Unable to connect to the specified ODBC data source.", error));
    return 0;
}

int WPQ_SqlTableExport::AskTableName()
{
    ZRK_EntryDlg dialog(m_parent, "Enter SQL Database Table Name", 0);
    dialog.AddEntry("Database Table Name:", "", 130);
    char name[ZRK_NAME_SIZE] = "";
    // Cancelling, an unreadable entry and an empty name all end quietly; only a malformed name
    // gets a box.
    if (dialog.exec() != QDialog::Accepted || !dialog.GetData(0, name, sizeof name) || !name[0]) return 0;
    if (!ZRK_SqlInterface::IsValidName(name)) {
        WPQ_Prompter::Critical(m_parent, "Invalid SQL database table name.\nA table name holds letters, digits and "
                                         "'_' only and does not begin with a digit.");
        return 0;
    }
    m_table = name;
    return 1;
}

int WPQ_SqlTableExport::BeginTable(const char* columns)
{
    // The transaction opens before the table is looked up, so a CREATE TABLE belongs to the same
    // transaction as the rows that follow.
    if (!m_manager.BeginTransaction()) return Fail("Cannot start an SQL database transaction.");
    if (m_manager.IsTableExists(m_table.c_str())) return 1;
    std::string list;
    if (!m_manager.ExpandColumns(columns, &list) ||
        !m_manager.ExecuteQuery("CREATE TABLE %s ( %s );", m_table.c_str(), list.c_str()))
        return Fail("Cannot create SQL database table.");
    return 1;
}

int WPQ_SqlTableExport::Commit()
{
    return m_manager.Commit() ? 1 : Fail("Error executing SQL statement.");
}

int WPQ_SqlTableExport::Fail(const char* what)
{
    // The reason is copied before the rollback, which is itself a database call and could replace
    // the last error.
    const std::string why = m_manager.GetLastError();
    // Rolling back before the modal box keeps the transaction from staying open while the user
    // reads. The check covers a BeginTransaction that failed and left nothing to undo.
    if (m_manager.IsInTransaction()) m_manager.Rollback();
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "%s - %s", what, why.c_str());
    WPQ_Prompter::Critical(m_parent, Sentence(what, why));
    return 0;
}

std::string WPQ_SqlTableExport::DateTime(uint64_t absTime)
{
    tagZRK_DATE date{};
    tagZRK_TIME time{};
    char day[ZRK_DATE_SIZE] = "", clock[ZRK_DATE_SIZE] = "";
    ZRK_ConvertAbsTime(absTime, &date, &time);
    WPQ_BuildDateStringND(&date, 3, "/", day, sizeof day);
    WPQ_BuildTimeString(&time, clock, sizeof clock);
    return std::string(day) + " " + clock;
}
