#pragma once
// The options of a program, page by page, over a user configuration (the
// desktop's own, or the copy of a server's that the client edits).
//
// The page mask chooses the pages:
//   0x001 General       message console, report files; on a server's
//                       configuration also the task limits and the
//                       free-memory guard
//   0x002 E-mail        the mail server that reports and notices go through
//   0x004 Database      the ODBC data source of the reports database
//   0x008 Exclude       folders never scanned
//   0x010 Advanced      the advanced options
//   0x020 Shortcuts     keyboard shortcuts of the program's actions
//   0x080 Rules         the rules every classification applies
//   0x100 Server        control port, logon and the server's account
//   0x200 Web Access    the web interface
//   0x400 Users         the server's user accounts (the second mask is the
//                       id of the user at the client: that account cannot
//                       be deleted or lose the right to manage users)
// Other bits show no page. The desktop passes 191, the client 1023, or
// 2047 for a user who may manage users.
//
// FillDialog shows the configuration; UpdateConfig (after an accepted exec)
// writes the pages into it. Passwords are never shown back: a password
// field starts empty and keeps the stored password unless something is
// typed or it is forgotten. OK is refused (on the page concerned) while a
// value cannot be used. Test buttons try the mail server or the data source
// from this computer; they are offered only for a configuration of this
// computer's program. GUI thread only.
#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QListWidget;
class QStackedWidget;
class WPQ_Config;
class WPQ_ConfigUser;
class ZRK_ConfigObj;

class WPQ_OptionsDlg : public QDialog
{
    Q_OBJECT

  public:
    enum : uint32_t {
        kGeneral = 0x001,
        kEmail = 0x002,
        kDatabase = 0x004,
        kExclude = 0x008,
        kAdvanced = 0x010,
        kShortcuts = 0x020,
        kRules = 0x080,
        kServer = 0x100,
        kWeb = 0x200,
        kUsers = 0x400,
    };

    WPQ_OptionsDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                   uint32_t pageMask, uint32_t secondMask);
    ~WPQ_OptionsDlg() override;

    // The parts of a user configuration (WPQ_CFG_PART_*) that the pages of
    // pageMask write: what a client sends back to its server after
    // UpdateConfig, so that nothing else of the server's configuration is
    // replaced by the copy the dialog was opened on.
    static uint32_t GetConfigParts(uint32_t pageMask);

    // The key actions the program runs: the only ones the shortcuts page
    // lists (before FillDialog). Without it, every action the configuration
    // describes.
    void SetKeyActions(const std::vector<uint32_t>& actions);
    // Shows the configuration's values on every page; 1.
    int FillDialog();
    // Writes the pages into the configuration; 0 when a value could not be
    // stored (the rest is written).
    int UpdateConfig();

    // Shows the page of a bit; 0 when the dialog has no such page.
    int ShowPage(uint32_t page);
    QListWidget* GetPageList() const { return m_pages; }
    QStackedWidget* GetStack() const { return m_stack; }
    // The page widget of a bit, or null.
    QWidget* GetPage(uint32_t page) const;

    void accept() override;

    struct Pages;

  private:
    void AddPage(uint32_t bit, const char* icon, const char* title, QWidget* page);
    QWidget* BuildGeneral();
    QWidget* BuildEmail();
    QWidget* BuildDatabase();
    QWidget* BuildExclude();
    QWidget* BuildAdvanced();
    QWidget* BuildShortcuts();
    QWidget* BuildRules();
    QWidget* BuildServer();
    QWidget* BuildWeb();
    QWidget* BuildUsers();
    void TestEmail();
    void TestDatabase();
    void AssignShortcut();
    void ShortcutSelected();
    void AddUser();
    void EditUser();
    void DeleteUser();
    void FillUsers();

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_options;
    uint32_t m_mask;
    uint32_t m_ownUserId;
    std::vector<uint32_t> m_keyActions;
    QListWidget* m_pages;
    QStackedWidget* m_stack;
    std::unique_ptr<Pages> m_p;
};
