/*
 * Edits a user configuration through a list of pages, each built only when its bit is in the page
 * mask. The constructor creates empty widgets, FillDialog loads them from the configuration,
 * accept checks the entries, and UpdateConfig writes them back; accept itself writes nothing, so
 * the caller runs FillDialog before showing the dialog and UpdateConfig after it was accepted. The
 * pages share one Pages record, where a null pointer marks a page that was not built. Accounts and
 * shortcuts are edited there as copies and reach the configuration in UpdateConfig. The test
 * buttons try the current entries without storing them.
 */
#include "dialogs/WPQ_OptionsDlg.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_SmtpClient.h"
#include "ZRK_String.h"
#include "base/WPQ_CheckedDialog.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "commands/WPQ_Command.h"
#include "config/WPQ_Config.h"
#include "config/WPQ_ConfigUser.h"
#include "config/ZRK_KeyCommand.h"
#include "config/ZRK_WpqUserList.h"
#include "dialogs/ZRK_InputDlg.h"
#include "engine/WPQ_Product.h"
#include "sql/ZRK_SqlManager.h"
#include "widgets/WPQ_PathEdit.h"
#include "widgets/WPQ_SecretEdit.h"
#include "widgets/ZRK_SearchRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <strings.h>

using namespace WPQ_DialogKit;

namespace
{

// A page: a titled column with the page's content.
QWidget* NewPage(QWidget* parent, const char* title, QVBoxLayout** layout)
{
    // The caller fills the column returned through layout, below the caption. The page belongs to
    // parent at first; AddPage later hands it to the stack, which becomes its new parent.
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 0, 0, 0);
    auto* caption = new QLabel(title, page);
    QFont big = caption->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.15);
    caption->setFont(big);
    column->addWidget(caption);
    *layout = column;
    return page;
}

// QSpinBox clamps what it is given, so a stored value outside the range is shown, and later
// written back, as the nearest bound: a stored 10 in a box of 50 to 100000 becomes 50.
QSpinBox* NewSpin(QWidget* parent, int low, int high, const char* suffix = nullptr)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(low, high);
    if (suffix) spin->setSuffix(suffix);
    spin->setMinimumWidth(110);
    spin->setMaximumWidth(170);
    return spin;
}

// The limit counts characters of the QString, not bytes. Text outside ASCII takes more bytes once
// Utf8 converts it, so the length here is no bound for a byte buffer.
QLineEdit* NewText(QWidget* parent, int length = 259)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(length);
    return edit;
}

// Push buttons in a QDialog are auto-default. Switching that off keeps the Enter key in a field
// from pressing one of these side buttons instead of OK.
QPushButton* NewButton(QWidget* parent, const char* icon, const char* text)
{
    auto* b = new QPushButton(WPQ_Style::Icon(icon), text, parent);
    b->setAutoDefault(false);
    return b;
}

// A page's switch and the fields it governs: the check box on the page and
// below it the form of the fields (no margins), enabled while it is checked.
QFormLayout* AddSwitchedForm(QWidget* page, QVBoxLayout* column, const char* text, QCheckBox** check)
{
    *check = new QCheckBox(text, page);
    column->addWidget(*check);
    // The fields must be children of this group, not of the page, to be disabled together with it.
    // Callers get the group back through the form's parentWidget().
    auto* group = new QWidget(page);
    auto* form = new QFormLayout(group);
    form->setContentsMargins(0, 0, 0, 0);
    column->addWidget(group);
    // The signal fires on a change only. A new check box is unchecked while its group is still
    // enabled, and setChecked(false) then emits nothing, so FillDialog also sets the group's
    // enabled state itself.
    QObject::connect(*check, &QCheckBox::toggled, group, &QWidget::setEnabled);
    return form;
}

// The button at the right below a page's fields that tries them out.
void AddTestButton(QWidget* page, QVBoxLayout* column, const char* icon, const char* text, std::function<void()> test)
{
    QPushButton* button = NewButton(page, icon, text);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(button);
    column->addLayout(buttons);
    // The page is the context object of the connection, so the callback is dropped when the page
    // is destroyed.
    QObject::connect(button, &QPushButton::clicked, page, std::move(test));
}

// Returns the trimmed text as a temporary. Its constData() lasts until the end of the calling
// statement, which is enough for a setter call; a pointer needed longer requires a named
// QByteArray, as accept does for the sender.
QByteArray Utf8(const QLineEdit* edit)
{
    return edit->text().trimmed().toUtf8();
}

// A user account as the page edits it.
struct Account {
    uint32_t id = 0; // 0 for an account added here
    std::string name;
    // A set of ZRK_PERMISSION_ bits.
    uint32_t permissions = 0;
    // What the user list shows as "Set" or "-". It follows the edits made here, before anything is
    // written.
    bool passwordSet = false;
    // The result of the last edit of the password: Typed writes newPassword, Forgotten clears a
    // stored password, and Keep leaves the stored one as it is.
    int secretOutcome = WPQ_SecretEdit::Keep;
    std::string newPassword; // wiped with the page
};

// Overwrites the characters before dropping them. explicit_bzero is used because a plain memset on
// memory that is not read again may be optimised away. The test for empty avoids a pointless call.
void Wipe(std::string& text)
{
    if (!text.empty()) explicit_bzero(&text[0], text.size());
    text.clear();
}

} // namespace

// One widget stands for its whole page in the null tests: consoleMessages, mailOn, odbcOn,
// excluded, shortcuts, rules, controlPort, webOn and users. The other widgets of that page are
// then used unchecked, so a page must be built completely or not at all.
struct WPQ_OptionsDlg::Pages {
    // Covers the way out through Cancel, where UpdateConfig does not run and typed passwords are
    // still held in the accounts.
    ~Pages()
    {
        for (Account& a : accounts)
            Wipe(a.newPassword);
    }
    // Both maps are keyed by the page's single mask bit, not by its position.
    std::map<uint32_t, QWidget*> byBit;
    // The position of the page, the same number in the list and in the stack.
    std::map<uint32_t, int> index;
    bool server = false; // a server's configuration
    // General
    QSpinBox* consoleMessages = nullptr;
    QSpinBox* reportFiles = nullptr;
    QCheckBox* compressReports = nullptr;
    QCheckBox* saveCategories = nullptr;
    QComboBox* csvDelimiter = nullptr;
    // The four task widgets are built for a server's configuration only. FillDialog and
    // UpdateConfig test activeTasks on its own for that reason, even when the General page exists.
    QSpinBox* activeTasks = nullptr;
    QSpinBox* batchTasks = nullptr;
    QCheckBox* checkMemory = nullptr;
    QSpinBox* minMemory = nullptr;
    // E-mail
    QCheckBox* mailOn = nullptr;
    QLineEdit* mailServer = nullptr;
    QSpinBox* mailPort = nullptr;
    QComboBox* mailSecurity = nullptr;
    QCheckBox* mailLogin = nullptr;
    QLineEdit* mailAccount = nullptr;
    // The widget is told whether a password is stored, not what it is. The stored text comes in
    // when Resolve is called.
    WPQ_SecretEdit* mailPassword = nullptr;
    QLineEdit* mailFrom = nullptr;
    // Database
    QCheckBox* odbcOn = nullptr;
    QLineEdit* odbcSource = nullptr;
    QLineEdit* odbcUser = nullptr;
    WPQ_SecretEdit* odbcPassword = nullptr;
    QSpinBox* odbcMaxReports = nullptr;
    // Exclude
    QTreeWidget* excluded = nullptr;
    // Advanced
    std::vector<std::pair<std::string, QCheckBox*>> advanced;
    // Shortcuts
    QTreeWidget* shortcuts = nullptr;
    QKeySequenceEdit* keyEdit = nullptr;
    // Action id to key text in Qt's portable form. An empty text means no shortcut, and the entry
    // has to stay in the map: it is what makes UpdateConfig remove the stored one.
    std::map<uint32_t, QString> keys;
    // Rules
    ZRK_SearchRules* rules = nullptr;
    // Server
    QSpinBox* controlPort = nullptr;
    QComboBox* logon = nullptr;
    QLineEdit* serverUser = nullptr;
    WPQ_SecretEdit* serverPassword = nullptr;
    // Web
    QCheckBox* webOn = nullptr;
    QSpinBox* webPort = nullptr;
    QCheckBox* webHttp = nullptr;
    QLineEdit* webBind = nullptr;
    WPQ_PathEdit* webCert = nullptr;
    WPQ_PathEdit* webKey = nullptr;
    QSpinBox* webTimeout = nullptr;
    QLineEdit* webHosts = nullptr;
    QSpinBox* webPerAddress = nullptr;
    // Users
    QTreeWidget* users = nullptr;
    // The rows of the user list hold indexes into this vector, so any change of its size or order
    // must be followed by FillUsers.
    std::vector<Account> accounts;
    // Ids of stored accounts to delete. An account added here and deleted again has id 0 and is
    // not entered.
    std::vector<uint32_t> deleted;
};

// The mask chooses the pages; secondMask is taken as the id of the user who is logged on, which
// marks the own account on the Users page.
WPQ_OptionsDlg::WPQ_OptionsDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                               uint32_t pageMask, uint32_t secondMask)
    : QDialog(parent), m_config(config), m_userConfig(userConfig), m_options(options), m_mask(pageMask),
      m_ownUserId(secondMask), m_p(std::make_unique<Pages>())
{
    // The user configuration decides the product when there is one, then the general
    // configuration; with neither, the product is 0.
    const uint32_t product = userConfig ? userConfig->GetProductType() : config ? config->GetProductType() : 0;
    // Must be set before the first Build call, because the builders read it to add the task
    // fields, leave out the test buttons and hide the browse buttons.
    m_p->server = WPQ_IsServer(product) != 0;
    QVBoxLayout* layout = NewFrame(this, m_p->server ? "Server Options" : "Options", "options_16px.png");
    auto* body = new QHBoxLayout();
    m_pages = new QListWidget(this);
    m_pages->setIconSize(QSize(16, 16));
    m_pages->setFixedWidth(170);
    m_pages->setStyleSheet(WPQ_Style::kTreeViewSelection);
    body->addWidget(m_pages);
    m_stack = new QStackedWidget(this);
    body->addWidget(m_stack, 1);
    layout->addLayout(body, 1);
    AddLine(this, layout);
    AddOkCancel(this, layout);
    // The order of these lines is the order in the list, whatever the values of the bits. A mask
    // of kEmail and kWeb gives E-mail at position 0 and Web Access at position 1.
    if (pageMask & kGeneral) AddPage(kGeneral, "options_16px.png", "General", BuildGeneral());
    if (pageMask & kEmail) AddPage(kEmail, "email_16px.png", "E-mail", BuildEmail());
    if (pageMask & kDatabase) AddPage(kDatabase, "database_16px.png", "Reports Database", BuildDatabase());
    if (pageMask & kExclude) AddPage(kExclude, "folder_canceled_16px.png", "Excluded Folders", BuildExclude());
    if (pageMask & kAdvanced) AddPage(kAdvanced, "advanced_options_16px.png", "Advanced", BuildAdvanced());
    if (pageMask & kShortcuts) AddPage(kShortcuts, "keyboard_16px.png", "Keyboard Shortcuts", BuildShortcuts());
    if (pageMask & kRules) AddPage(kRules, "filter_16px.png", "Rules", BuildRules());
    if (pageMask & kServer) AddPage(kServer, "connect_16px.png", "Server", BuildServer());
    if (pageMask & kWeb) AddPage(kWeb, "web_16px.png", "Web Access", BuildWeb());
    if (pageMask & kUsers) AddPage(kUsers, "user_16px.png", "Users", BuildUsers());
    // List row and stack index can be passed straight through because AddPage appends to both.
    // Selecting the first row after connecting brings the stack into step.
    connect(m_pages, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
    if (m_pages->count()) m_pages->setCurrentRow(0);
    resize(820, 540);
}

// Defined here, where Pages is a complete type, as the deleter of its unique_ptr requires.
WPQ_OptionsDlg::~WPQ_OptionsDlg() = default;

// The one place where a page enters the list, the stack and both maps. Adding to only one of them
// would shift the rows against the stack and open the wrong page.
void WPQ_OptionsDlg::AddPage(uint32_t bit, const char* icon, const char* title, QWidget* page)
{
    m_pages->addItem(new QListWidgetItem(WPQ_Style::Icon(icon), title));
    m_p->index[bit] = m_stack->addWidget(page);
    m_p->byBit[bit] = page;
}

// Returns null for a page that the mask left out. The argument is a single page bit; a combination
// of bits finds nothing.
QWidget* WPQ_OptionsDlg::GetPage(uint32_t page) const
{
    auto it = m_p->byBit.find(page);
    return it == m_p->byBit.end() ? nullptr : it->second;
}

// Changes the row of the list only; the list's signal then moves the stack. Returns 0, with the
// current page unchanged, when the page was not built.
int WPQ_OptionsDlg::ShowPage(uint32_t page)
{
    auto it = m_p->index.find(page);
    if (it == m_p->index.end()) return 0;
    m_pages->setCurrentRow(it->second);
    return 1;
}

// ---- pages -----------------------------------------------------------------

QWidget* WPQ_OptionsDlg::BuildGeneral()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "General", &column);
    QFormLayout* form = AddGroup(page, column, "Messages");
    m_p->consoleMessages = NewSpin(page, 50, 100000);
    form->addRow("Messages kept in the console:", m_p->consoleMessages);
    form = AddGroup(page, column, "Reports");
    m_p->reportFiles = NewSpin(page, 0, 1000000);
    // Qt shows the special text in place of the minimum, so the value 0 reads "All".
    m_p->reportFiles->setSpecialValueText("All");
    form->addRow("Files listed per class:", m_p->reportFiles);
    m_p->csvDelimiter = new QComboBox(page);
    // The number stored with each entry is the character itself. FillDialog selects the entry by
    // it and UpdateConfig reads it back as the delimiter.
    AddCode(m_p->csvDelimiter, "Comma ( , )", ',');
    AddCode(m_p->csvDelimiter, "Semicolon ( ; )", ';');
    AddCode(m_p->csvDelimiter, "Tab", '\t');
    form->addRow("CSV field separator:", m_p->csvDelimiter);
    m_p->saveCategories = new QCheckBox("Save the categories with the reports", page);
    form->addRow(m_p->saveCategories);
    m_p->compressReports = new QCheckBox("Compress saved reports (ZIP)", page);
    form->addRow(m_p->compressReports);
    if (m_p->server) {
        form = AddGroup(page, column, "Tasks");
        m_p->activeTasks = NewSpin(page, 1, 64);
        form->addRow("Classifications running at once:", m_p->activeTasks);
        m_p->batchTasks = NewSpin(page, 1, 64);
        form->addRow("Tasks of a batch running at once:", m_p->batchTasks);
        m_p->checkMemory = new QCheckBox("Start no task while free memory is below", page);
        m_p->minMemory = NewSpin(page, 16, 1048576, " MB");
        auto* row = new QHBoxLayout();
        row->addWidget(m_p->checkMemory);
        row->addWidget(m_p->minMemory);
        row->addStretch(1);
        form->addRow(row);
        // FillDialog sets this enabled state as well, since filling in an unchanged check box
        // sends no signal.
        connect(m_p->checkMemory, &QCheckBox::toggled, m_p->minMemory, &QWidget::setEnabled);
    }
    column->addStretch(1);
    return page;
}

QWidget* WPQ_OptionsDlg::BuildEmail()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "E-mail", &column);
    QFormLayout* form = AddSwitchedForm(page, column, "Send reports and notices by e-mail", &m_p->mailOn);
    // The fields get the group as parent, so switching e-mail off disables them together.
    QWidget* group = form->parentWidget();
    m_p->mailServer = NewText(group);
    m_p->mailServer->setObjectName("mailServer");
    m_p->mailServer->setPlaceholderText("smtp.example.org");
    m_p->mailPort = NewSpin(group, 1, 65535);
    auto* row = new QHBoxLayout();
    row->addWidget(m_p->mailServer, 1);
    row->addWidget(new QLabel("Port:", group));
    row->addWidget(m_p->mailPort);
    form->addRow("Mail server:", row);
    m_p->mailSecurity = new QComboBox(group);
    // Codes 0 to 2 are the connect modes as the configuration stores them. Code 3 exists in this
    // dialog only and means that secure connection is off; FillDialog, UpdateConfig and TestEmail
    // each translate it.
    AddCode(m_p->mailSecurity, "STARTTLS when the server offers it", 0);
    AddCode(m_p->mailSecurity, "STARTTLS required", 1);
    AddCode(m_p->mailSecurity, "TLS from the start (SMTPS)", 2);
    AddCode(m_p->mailSecurity, "No encryption", 3);
    form->addRow("Security:", m_p->mailSecurity);
    m_p->mailLogin = new QCheckBox("The server needs a login", group);
    form->addRow(m_p->mailLogin);
    m_p->mailAccount = NewText(group);
    m_p->mailAccount->setObjectName("mailAccount");
    form->addRow("Account:", m_p->mailAccount);
    m_p->mailPassword = new WPQ_SecretEdit(group);
    form->addRow("Password:", m_p->mailPassword);
    m_p->mailFrom = NewText(group);
    m_p->mailFrom->setObjectName("mailFrom");
    m_p->mailFrom->setPlaceholderText("vandra@example.org");
    form->addRow("Sender address:", m_p->mailFrom);
    // The test connects from the computer this dialog runs on, so the button is left out for a
    // server's configuration, whose mail is not sent from here.
    if (!m_p->server) AddTestButton(page, column, "email_16px.png", "Test Mail Server", [this] { TestEmail(); });
    column->addStretch(1);
    // Governs the two login fields inside the switched group. Qt keeps a child disabled while its
    // parent is, so enabling them here has no visible effect until e-mail itself is on.
    connect(m_p->mailLogin, &QCheckBox::toggled, this, [this](bool on) {
        m_p->mailAccount->setEnabled(on);
        m_p->mailPassword->setEnabled(on);
    });
    return page;
}

QWidget* WPQ_OptionsDlg::BuildDatabase()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "Reports Database", &column);
    QFormLayout* form = AddSwitchedForm(page, column, "Keep reports in an SQL database (ODBC)", &m_p->odbcOn);
    QWidget* group = form->parentWidget();
    m_p->odbcSource = NewText(group);
    m_p->odbcSource->setObjectName("odbcSource");
    m_p->odbcSource->setPlaceholderText("DSN=reports  or  Driver=SQLite3;Database=/path/reports.db");
    form->addRow("Data source:", m_p->odbcSource);
    m_p->odbcUser = NewText(group);
    m_p->odbcUser->setObjectName("odbcUser");
    form->addRow("User name:", m_p->odbcUser);
    m_p->odbcPassword = new WPQ_SecretEdit(group);
    form->addRow("Password:", m_p->odbcPassword);
    m_p->odbcMaxReports = NewSpin(group, 0, 1000000);
    // The minimum 0 reads "No limit" and is written back as 0.
    m_p->odbcMaxReports->setSpecialValueText("No limit");
    form->addRow("Reports kept:", m_p->odbcMaxReports);
    if (!m_p->server) AddTestButton(page, column, "database_16px.png", "Test Connection", [this] { TestDatabase(); });
    column->addStretch(1);
    return page;
}

QWidget* WPQ_OptionsDlg::BuildExclude()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "Excluded Folders", &column);
    auto* note = new QLabel("These folders and everything in them are never scanned.", page);
    note->setWordWrap(true);
    column->addWidget(note);
    auto* row = new QHBoxLayout();
    m_p->excluded = NewList(page, {"Folder"}, true);
    row->addWidget(m_p->excluded, 1);
    auto* side = new QVBoxLayout();
    QPushButton* add = NewButton(page, "add_dir_16px.png", "Add ...");
    QPushButton* remove = NewButton(page, "remove_16px.png", "Remove");
    side->addWidget(add);
    side->addWidget(remove);
    side->addStretch(1);
    row->addLayout(side);
    column->addLayout(row, 1);
    connect(add, &QPushButton::clicked, this, [this] {
        ZRK_InputDlg input(this, "Exclude Folder", 1, m_p->server ? 0 : 1);
        char path[ZRK_PATH_SIZE];
        // Cancelling and an input that cannot be fetched into the buffer both leave the list
        // unchanged.
        if (input.exec() != QDialog::Accepted || !input.GetInputValue(path, sizeof path, 1)) return;
        QString folder = Text(path);
        // Trailing slashes go so that one folder has one spelling for the duplicate test below:
        // "/data//" becomes "/data". The size test keeps the root "/" from being cut to nothing.
        while (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
        // A relative path is refused, since nothing here says which folder it would start from.
        if (!folder.startsWith('/')) {
            WPQ_Prompter::Information(this, "Enter the full path of a folder.");
            return;
        }
        // A folder already listed is passed over without a message. The comparison is exact, so
        // names that differ in case are two folders.
        for (int i = 0; i < m_p->excluded->topLevelItemCount(); ++i)
            if (m_p->excluded->topLevelItem(i)->text(0) == folder) return;
        auto* item = new QTreeWidgetItem(m_p->excluded, {folder});
        item->setIcon(0, WPQ_Style::Icon("folder_16px.png"));
    });
    // Deleting a QTreeWidgetItem takes it out of its tree. selectedItems returns a list of its
    // own, so it is not disturbed while its items go. The configuration keeps the folder until
    // UpdateConfig.
    connect(remove, &QPushButton::clicked, this, [this] { qDeleteAll(m_p->excluded->selectedItems()); });
    return page;
}

QWidget* WPQ_OptionsDlg::BuildAdvanced()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "Advanced", &column);
    tagWPQ_ADVANCED_OPTION defaults[64];
    uint32_t count = 0;
    // Without a user configuration the count stays 0 and the page has no check boxes.
    if (m_userConfig) m_userConfig->GetDefaultAdvancedOptions(m_userConfig->GetProductType(), defaults, 64, &count);
    // The second condition keeps the loop inside the array even if the reported count is larger
    // than what fits.
    for (uint32_t i = 0; i < count && i < 64; ++i) {
        auto* box = new QCheckBox(Text(defaults[i].description), page);
        box->setToolTip(Text(defaults[i].name));
        column->addWidget(box);
        // The name is copied into a std::string because the defaults array ends with this method,
        // while FillDialog and UpdateConfig still look the option up by name.
        m_p->advanced.emplace_back(defaults[i].name, box);
    }
    column->addStretch(1);
    return page;
}

QWidget* WPQ_OptionsDlg::BuildShortcuts()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "Keyboard Shortcuts", &column);
    m_p->shortcuts = NewList(page, {"Action", "Shortcut"}, false);
    m_p->shortcuts->setColumnWidth(0, 330);
    column->addWidget(m_p->shortcuts, 1);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel("Shortcut:", page));
    m_p->keyEdit = new QKeySequenceEdit(page);
    row->addWidget(m_p->keyEdit, 1);
    QPushButton* assign = NewButton(page, "keyboard_16px.png", "Assign");
    QPushButton* clear = NewButton(page, "remove_16px.png", "Clear");
    row->addWidget(assign);
    row->addWidget(clear);
    column->addLayout(row);
    connect(assign, &QPushButton::clicked, this, &WPQ_OptionsDlg::AssignShortcut);
    // Clearing is assigning the empty key, which skips the search for conflicts and leaves an
    // empty entry for the action.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_p->keyEdit->clear();
        AssignShortcut();
    });
    connect(m_p->shortcuts, &QTreeWidget::itemSelectionChanged, this, &WPQ_OptionsDlg::ShortcutSelected);
    // Limits a shortcut to one key combination. QKeySequenceEdit records up to four in a row, so
    // "Ctrl+K, Ctrl+C" is cut back to "Ctrl+K".
    connect(m_p->keyEdit, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& keys) {
        if (keys.count() > 1) {
            // Setting the shortened sequence would otherwise send the same signal again from
            // inside its own handler.
            QSignalBlocker hold(m_p->keyEdit);
            m_p->keyEdit->setKeySequence(QKeySequence(keys[0]));
        }
    });
    return page;
}

QWidget* WPQ_OptionsDlg::BuildRules()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "Rules", &column);
    auto* note = new QLabel("Files that these rules turn away are left out of every classification.", page);
    note->setWordWrap(true);
    column->addWidget(note);
    // The rules widget loads and stores its own content: FillDialog calls UpdateWidget and
    // UpdateConfig calls UpdateSearchOperation, whose result counts towards success. Without a
    // user configuration it is given no rules.
    m_p->rules = new ZRK_SearchRules(page, m_config, m_userConfig, m_options,
                                     m_userConfig ? m_userConfig->GetRules() : nullptr, "Rules", 1, 0);
    column->addWidget(m_p->rules, 1);
    return page;
}

QWidget* WPQ_OptionsDlg::BuildServer()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "Server", &column);
    QFormLayout* form = AddGroup(page, column, "Connections");
    m_p->controlPort = NewSpin(page, 1, 65535);
    form->addRow("Control port:", m_p->controlPort);
    m_p->logon = new QComboBox(page);
    // The code 0xFFFFFFFF stands for system logon switched off; 1 and 0 are logon modes that count
    // only while it is on. UpdateConfig splits the choice into these two settings again.
    AddCode(m_p->logon, "The server's own accounts", 0xFFFFFFFF);
    AddCode(m_p->logon, "System accounts (password checked by the system)", 1);
    AddCode(m_p->logon, "System accounts (same computer only)", 0);
    form->addRow("Users log on with:", m_p->logon);
    form = AddGroup(page, column, "The server's administrator account");
    m_p->serverUser = NewText(page);
    m_p->serverUser->setObjectName("serverUser");
    form->addRow("User name:", m_p->serverUser);
    m_p->serverPassword = new WPQ_SecretEdit(page);
    form->addRow("Password:", m_p->serverPassword);
    auto* note = new QLabel("A changed control port takes effect when the server starts again.", page);
    note->setWordWrap(true);
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

QWidget* WPQ_OptionsDlg::BuildWeb()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "Web Access", &column);
    m_p->webOn = new QCheckBox("Serve the web interface", page);
    column->addWidget(m_p->webOn);
    // Built by hand in the same shape as a switched form. FillDialog reaches this group as the
    // parent of webPort, so that field has to stay its direct child.
    auto* group = new QWidget(page);
    auto* form = new QFormLayout(group);
    form->setContentsMargins(0, 0, 0, 0);
    m_p->webPort = NewSpin(group, 1, 65535);
    form->addRow("Port:", m_p->webPort);
    m_p->webHttp = new QCheckBox("Plain HTTP instead of HTTPS", group);
    form->addRow(m_p->webHttp);
    m_p->webBind = NewText(group, 64);
    m_p->webBind->setObjectName("webBind");
    m_p->webBind->setPlaceholderText("loopback only");
    form->addRow("HTTP address:", m_p->webBind);
    m_p->webCert = new WPQ_PathEdit(group, WPQ_PathKind::OpenFile, "Certificate File", "PEM Files (*.pem *.crt)");
    m_p->webCert->GetEntry()->setPlaceholderText("the control connection's certificate");
    form->addRow("Certificate:", m_p->webCert);
    m_p->webKey = new WPQ_PathEdit(group, WPQ_PathKind::OpenFile, "Key File", "PEM Files (*.pem *.key)");
    if (m_p->server) {
        // Files of the server's computer: typed, not chosen here.
        m_p->webCert->GetBrowseButton()->hide();
        m_p->webKey->GetBrowseButton()->hide();
    }
    form->addRow("Private key:", m_p->webKey);
    m_p->webTimeout = NewSpin(group, 1, 1440, " min");
    form->addRow("Sessions end after:", m_p->webTimeout);
    // Forms come only from pages of the server's own names; a DNS name or a
    // reverse proxy's is added here.
    m_p->webHosts = NewText(group, 255);
    m_p->webHosts->setObjectName("webHosts");
    m_p->webHosts->setPlaceholderText("this computer's names only");
    form->addRow("Also reached as:", m_p->webHosts);
    m_p->webPerAddress = NewSpin(group, 0, 10000);
    m_p->webPerAddress->setSpecialValueText("no limit");
    form->addRow("Connections per address:", m_p->webPerAddress);
    column->addWidget(group);
    column->addStretch(1);
    connect(m_p->webOn, &QCheckBox::toggled, group, &QWidget::setEnabled);
    // The address applies to plain HTTP, the certificate and key to HTTPS, so one side is enabled
    // at a time. Disabled fields keep their text, and UpdateConfig still writes it.
    connect(m_p->webHttp, &QCheckBox::toggled, this, [this](bool http) {
        m_p->webBind->setEnabled(http);
        m_p->webCert->setEnabled(!http);
        m_p->webKey->setEnabled(!http);
    });
    return page;
}

QWidget* WPQ_OptionsDlg::BuildUsers()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = NewPage(this, "Users", &column);
    auto* row = new QHBoxLayout();
    m_p->users = NewList(page, {"User", "Password", "Permissions"}, false);
    m_p->users->setColumnWidth(0, 150);
    m_p->users->setColumnWidth(1, 70);
    row->addWidget(m_p->users, 1);
    auto* side = new QVBoxLayout();
    // The buttons work on the account copies in Pages. Cancelling the dialog therefore undoes
    // additions, edits and deletions together.
    AddSideButton(page, side, "add_blue_16px.png", "Add ...", [this] { AddUser(); });
    AddSideButton(page, side, "options_16px.png", "Edit ...", [this] { EditUser(); });
    AddSideButton(page, side, "remove_16px.png", "Delete", [this] { DeleteUser(); });
    side->addStretch(1);
    row->addLayout(side);
    column->addLayout(row, 1);
    connect(m_p->users, &QTreeWidget::itemDoubleClicked, this, &WPQ_OptionsDlg::EditUser);
    return page;
}

// ---- fill ------------------------------------------------------------------

void WPQ_OptionsDlg::SetKeyActions(const std::vector<uint32_t>& actions)
{
    // Has to be called before FillDialog, which builds the shortcut list from it. An empty list
    // means no restriction, not that no action is offered.
    m_keyActions = actions;
}

int WPQ_OptionsDlg::FillDialog()
{
    // Returns 0 and fills nothing without a user configuration. It may run again to reload: lists
    // and account copies are emptied first, which discards edits not yet written.
    WPQ_ConfigUser* u = m_userConfig;
    if (!u) return 0;
    Pages& p = *m_p;
    if (p.consoleMessages) {
        p.consoleMessages->setValue(int(u->GetMaxLogMessage()));
        p.reportFiles->setValue(int(u->GetMaxReportFiles()));
        SelectCode(p.csvDelimiter, u->GetCsvReportsDelimiter());
        p.saveCategories->setChecked(u->GetSaveCategories());
        p.compressReports->setChecked(u->GetSaveCompressedReports());
        if (p.activeTasks) {
            p.activeTasks->setValue(int(u->GetMaxActiveTasks()));
            p.batchTasks->setValue(int(u->GetMaxBatchTasks()));
            p.checkMemory->setChecked(u->GetCheckFreeMemory());
            p.minMemory->setValue(int(u->GetMinFreeMemory()));
            p.minMemory->setEnabled(u->GetCheckFreeMemory());
        }
    }
    if (p.mailOn) {
        p.mailOn->setChecked(u->GetEnableEmail());
        p.mailServer->setText(Text(u->GetEmailServer()));
        // A stored port of 0 means none was set; 587, the standard port for mail submission, is
        // shown and would then be saved.
        p.mailPort->setValue(u->GetEmailServerPort() ? u->GetEmailServerPort() : 587);
        // Two settings become one choice. With secure connect off the entry is 3, whatever mode is
        // stored; with it on and mode 1, "STARTTLS required" is selected.
        SelectCode(p.mailSecurity, u->GetEmailSecureConnect() ? u->GetEmailConnectMode() : 3);
        p.mailLogin->setChecked(u->GetEmailLogin());
        p.mailAccount->setText(Text(u->GetEmailAccount()));
        p.mailAccount->setEnabled(u->GetEmailLogin());
        // An empty stored password counts as none.
        p.mailPassword->SetStored(u->GetEmailPassword()[0] != '\0');
        p.mailPassword->setEnabled(u->GetEmailLogin());
        p.mailFrom->setText(Text(u->GetEmailAddress()));
        p.mailServer->parentWidget()->setEnabled(u->GetEnableEmail());
    }
    if (p.odbcOn) {
        p.odbcOn->setChecked(u->GetEnableOdbc());
        p.odbcSource->setText(Text(u->GetOdbcDataSource()));
        p.odbcUser->setText(Text(u->GetOdbcUser()));
        p.odbcPassword->SetStored(u->GetOdbcPassword()[0] != '\0');
        p.odbcMaxReports->setValue(int(u->GetMaxReportsInDatabase()));
        p.odbcSource->parentWidget()->setEnabled(u->GetEnableOdbc());
    }
    if (p.excluded) {
        p.excluded->clear();
        for (ZRK_Field* f = u->GetExcludeDirs()->GetFieldList()->GetHead(); f; f = f->GetNext()) {
            auto* item = new QTreeWidgetItem(p.excluded, {Text(f->GetName())});
            item->setIcon(0, WPQ_Style::Icon("folder_16px.png"));
        }
    }
    // No test for the page is needed: the list is empty when it was not built.
    for (auto& [name, box] : p.advanced)
        box->setChecked(u->GetAdvancedOption(name.c_str()) != 0);
    if (p.shortcuts) {
        p.keys.clear();
        p.shortcuts->clear();
        // Every stored shortcut goes into the map, including those of actions that get no row
        // below. They still count as taken in AssignShortcut, and UpdateConfig writes them back
        // unchanged.
        for (auto* item = u->GetKeyboardShortcuts()->GetHead(); item; item = item->GetNext())
            if (item->GetValue()) p.keys[item->GetValue()->GetCmdId()] = Text(item->GetValue()->GetKey());
        // Action ids from 0 to 63 are asked for; one without a description is no action and gets
        // no row.
        for (uint32_t action = 0; action < 64; ++action) {
            const char* what = u->GetKeyDescription(action);
            if (!what || !*what) continue;
            // A key that runs nothing in the program is not offered.
            if (!m_keyActions.empty() &&
                std::find(m_keyActions.begin(), m_keyActions.end(), action) == m_keyActions.end())
                continue;
            // Reading through the map's index operator creates an empty entry for an action
            // without a shortcut. UpdateConfig finds nothing stored for it and does nothing.
            auto* row = new QTreeWidgetItem(p.shortcuts, {Text(what), p.keys[action]});
            // The row carries its action id because skipped actions make row numbers and ids
            // differ.
            row->setData(0, Qt::UserRole, action);
        }
        // Selecting the first row also loads its key into the edit field through ShortcutSelected.
        if (p.shortcuts->topLevelItemCount()) p.shortcuts->setCurrentItem(p.shortcuts->topLevelItem(0));
    }
    if (p.rules) p.rules->UpdateWidget();
    if (p.controlPort) {
        p.controlPort->setValue(u->GetServerControlPort() ? int(u->GetServerControlPort())
                                                          : int(WPQ_DEFAULT_CONTROL_PORT));
        // The stored logon mode is shown only while system logon is on; otherwise the entry for
        // the server's own accounts is chosen.
        SelectCode(p.logon, u->GetEnableOsLogon() ? u->GetServerLogonMode() : 0xFFFFFFFF);
        p.serverUser->setText(Text(u->GetServerUserName()));
        p.serverPassword->SetStored(u->GetServerPassword()[0] != '\0');
    }
    if (p.webOn) {
        p.webOn->setChecked(u->GetEnableWebServer());
        p.webPort->setValue(u->GetWebAccessPort() ? int(u->GetWebAccessPort()) : int(WPQ_DEFAULT_WEB_PORT));
        p.webHttp->setChecked(u->GetWebEnableHttp());
        p.webBind->setText(Text(u->GetWebBindAddress()));
        p.webCert->SetPath(Text(u->GetWebCertFile()));
        p.webKey->SetPath(Text(u->GetWebKeyFile()));
        // The configuration holds seconds and the field minutes, rounded up so that a short time
        // does not become 0: 90 seconds give (90 + 59) / 60 = 2 minutes, saved later as 120
        // seconds. A stored 0 is raised to the field's minimum of 1.
        p.webTimeout->setValue(int((u->GetWebSessionTimeout() + 59) / 60));
        p.webHosts->setText(Text(u->GetWebHostNames()));
        p.webPerAddress->setValue(int(u->GetWebConnectionsPerAddress()));
        p.webBind->setEnabled(u->GetWebEnableHttp());
        p.webCert->setEnabled(!u->GetWebEnableHttp());
        p.webKey->setEnabled(!u->GetWebEnableHttp());
        p.webPort->parentWidget()->setEnabled(u->GetEnableWebServer());
    }
    if (p.users) {
        // The passwords are overwritten first, because clearing the vector only frees their
        // memory.
        for (Account& a : p.accounts)
            Wipe(a.newPassword);
        p.accounts.clear();
        p.deleted.clear();
        for (auto* item = u->GetUserList()->GetHead(); item; item = item->GetNext()) {
            const ZRK_WpqUser* user = item->GetValue();
            Account a;
            a.id = user->GetUserId();
            a.name = user->GetUserName();
            a.permissions = user->GetPermissions();
            // The copy records that a password exists. Its text stays in the configuration, and
            // newPassword is left empty.
            a.passwordSet = user->IsPasswordSet();
            p.accounts.push_back(std::move(a));
        }
        FillUsers();
    }
    return 1;
}

// ---- checks and writing ----------------------------------------------------

void WPQ_OptionsDlg::accept()
{
    Pages& p = *m_p;
    // Opens the page before setting the focus, since the field may be on a page that is not in
    // front. Returning without calling QDialog::accept keeps the dialog open with the entries
    // intact.
    auto refuse = [&](uint32_t page, QWidget* field, const QString& text) {
        ShowPage(page);
        if (field) field->setFocus();
        WPQ_Prompter::Information(this, text);
    };
    // The mail fields are checked only while e-mail is on, so unfinished settings can be saved
    // with it switched off.
    if (p.mailOn && p.mailOn->isChecked()) {
        if (p.mailServer->text().trimmed().isEmpty())
            return refuse(kEmail, p.mailServer, "Enter the name of the mail server.");
        QByteArray from = Utf8(p.mailFrom);
        // Used as a yes or no test only; no list of addresses is asked for.
        if (!ZRK_SmtpClient::ParseAddresses(from.constData(), nullptr))
            return refuse(kEmail, p.mailFrom, "Enter the sender's e-mail address (name@domain).");
    }
    if (p.odbcOn && p.odbcOn->isChecked() && p.odbcSource->text().trimmed().isEmpty())
        return refuse(kDatabase, p.odbcSource, "Enter the ODBC data source of the reports database.");
    // A newly typed password without a user name is refused. An empty name with an untouched
    // password passes.
    if (p.serverUser && p.serverUser->text().trimmed().isEmpty() &&
        p.serverPassword->GetOutcome() == WPQ_SecretEdit::Typed)
        return refuse(kServer, p.serverUser, "Enter the user name of the server's account.");
    // The two ports can be compared only when both pages were built, hence the test of
    // controlPort. With the web interface off, equal numbers are accepted.
    if (p.webOn && p.webOn->isChecked() && p.controlPort && p.webPort->value() == p.controlPort->value())
        return refuse(kWeb, p.webPort, "The web interface needs a port other than the control port.");
    QDialog::accept();
}

// Translates page bits into the configuration parts those pages edit. Pages may share a part:
// kServer and kWeb together give WPQ_CFG_PART_SERVER alone. Bits without an entry in the table add
// nothing.
uint32_t WPQ_OptionsDlg::GetConfigParts(uint32_t pageMask)
{
    struct PageParts {
        uint32_t page;
        uint32_t parts;
    };
    static constexpr PageParts kParts[] = {
        {kGeneral, WPQ_CFG_PART_GENERAL},  {kEmail, WPQ_CFG_PART_EMAIL},       {kDatabase, WPQ_CFG_PART_ODBC},
        {kExclude, WPQ_CFG_PART_ADVANCED}, {kAdvanced, WPQ_CFG_PART_ADVANCED}, {kShortcuts, WPQ_CFG_PART_SHORTCUTS},
        {kRules, WPQ_CFG_PART_RULES},      {kServer, WPQ_CFG_PART_SERVER},     {kWeb, WPQ_CFG_PART_SERVER},
        {kUsers, WPQ_CFG_PART_USERS},
    };
    uint32_t parts = 0;
    for (const PageParts& p : kParts)
        if (pageMask & p.page) parts |= p.parts;
    return parts;
}

int WPQ_OptionsDlg::UpdateConfig()
{
    // Writes the pages that were built and leaves the settings of the others untouched.
    WPQ_ConfigUser* u = m_userConfig;
    if (!u) return 0;
    Pages& p = *m_p;
    // A failure is noted and the writing goes on, so a result of 0 means that at least one value
    // was not stored, not that nothing was changed.
    int ok = 1;
    // One buffer serves the mail, database and server passwords in turn, and is wiped once at the
    // end. An early return added in between would skip that.
    char secret[ZRK_NAME_SIZE];
    if (p.consoleMessages) {
        u->SetMaxLogMessage(uint32_t(p.consoleMessages->value()));
        u->SetMaxReportFiles(uint32_t(p.reportFiles->value()));
        u->SetCsvReportsDelimiter(CurrentCode(p.csvDelimiter));
        u->SetSaveCategories(p.saveCategories->isChecked() ? 1 : 0);
        u->SetSaveCompressedReports(p.compressReports->isChecked() ? 1 : 0);
        if (p.activeTasks) {
            u->SetMaxActiveTasks(uint32_t(p.activeTasks->value()));
            u->SetMaxBatchTasks(uint32_t(p.batchTasks->value()));
            u->SetCheckFreeMemory(p.checkMemory->isChecked() ? 1 : 0);
            u->SetMinFreeMemory(uint32_t(p.minMemory->value()));
        }
    }
    if (p.mailOn) {
        u->SetEnableEmail(p.mailOn->isChecked() ? 1 : 0);
        u->SetEmailServer(Utf8(p.mailServer).constData());
        u->SetEmailServerPort(uint16_t(p.mailPort->value()));
        const uint32_t security = CurrentCode(p.mailSecurity);
        u->SetEmailSecureConnect(security == 3 ? 0 : 1);
        // Choosing no encryption leaves the stored mode alone, because code 3 is not a mode.
        if (security != 3) u->SetEmailConnectMode(security);
        u->SetEmailLogin(p.mailLogin->isChecked() ? 1 : 0);
        u->SetEmailAccount(Utf8(p.mailAccount).constData());
        // Resolve gets the stored password because the widget does not hold it. If it fails, the
        // configuration keeps the old password and the result becomes 0.
        if (p.mailPassword->Resolve(u->GetEmailPassword(), secret, sizeof secret))
            u->SetEmailPassword(secret);
        else
            ok = 0;
        u->SetEmailAddress(Utf8(p.mailFrom).constData());
    }
    if (p.odbcOn) {
        u->SetEnableOdbc(p.odbcOn->isChecked() ? 1 : 0);
        u->SetOdbcDataSource(Utf8(p.odbcSource).constData());
        u->SetOdbcUser(Utf8(p.odbcUser).constData());
        if (p.odbcPassword->Resolve(u->GetOdbcPassword(), secret, sizeof secret))
            u->SetOdbcPassword(secret);
        else
            ok = 0;
        u->SetMaxReportsInDatabase(uint32_t(p.odbcMaxReports->value()));
    }
    if (p.excluded) {
        ZRK_ConfigObj* dirs = u->GetExcludeDirs();
        // The stored list is emptied and rebuilt from the tree, so removed folders need no record
        // of their own.
        dirs->Clear();
        for (int i = 0; i < p.excluded->topLevelItemCount(); ++i) {
            QByteArray dir = p.excluded->topLevelItem(i)->text(0).toUtf8();
            if (!dirs->AddField(dir.constData(), 0u, 0)) ok = 0;
        }
    }
    // An option that the configuration does not accept by name is added as a new field instead.
    // This counts as normal and does not change the result.
    for (auto& [name, box] : p.advanced)
        if (!u->SetAdvancedOption(name.c_str(), box->isChecked() ? 1 : 0))
            u->GetAdvancedOptions()->AddField(name.c_str(), box->isChecked() ? 1 : 0, 0);
    if (p.shortcuts) {
        ZRK_List<ZRK_KeyCommand*>* list = u->GetKeyboardShortcuts();
        // Brings the stored list into line with the map, action by action: an empty key removes
        // the stored shortcut, a key for a known action replaces its text, and a key for a new
        // action adds an entry. Nothing happens for an empty key without a stored entry.
        for (const auto& [action, key] : p.keys) {
            QByteArray text = key.toUtf8();
            auto* item = list->GetHead();
            // Ends at the entry with this command id or at null. Entries without a value are
            // stepped over.
            while (item && !(item->GetValue() && item->GetValue()->GetCmdId() == action))
                item = item->GetNext();
            if (key.isEmpty()) {
                if (item) {
                    // The value is deleted before its list item, because the pointer to it is read
                    // from that item.
                    delete item->GetValue();
                    list->DeleteListItem(item);
                }
            } else if (item) {
                if (!item->GetValue()->SetKey(text.constData())) ok = 0;
            } else {
                auto* shortcut = new ZRK_KeyCommand(action, text.constData());
                uint32_t id = 0;
                // A shortcut that did not get into the list still belongs to this code and has to
                // be deleted here.
                if (!list->AddItemToTail(shortcut, shortcut->GetName(), &id)) {
                    delete shortcut;
                    ok = 0;
                }
            }
        }
    }
    if (p.rules && !p.rules->UpdateSearchOperation()) ok = 0;
    if (p.controlPort) {
        u->SetServerControlPort(uint16_t(p.controlPort->value()));
        const uint32_t logon = CurrentCode(p.logon);
        u->SetEnableOsLogon(logon == 0xFFFFFFFF ? 0 : 1);
        // With the server's own accounts chosen, the stored mode stays as it was.
        if (logon != 0xFFFFFFFF) u->SetServerLogonMode(logon);
        u->SetServerUserName(Utf8(p.serverUser).constData());
        if (p.serverPassword->Resolve(u->GetServerPassword(), secret, sizeof secret))
            u->SetServerPassword(secret);
        else
            ok = 0;
    }
    if (p.webOn) {
        u->SetEnableWebServer(p.webOn->isChecked() ? 1 : 0);
        u->SetWebAccessPort(uint16_t(p.webPort->value()));
        u->SetWebEnableHttp(p.webHttp->isChecked() ? 1 : 0);
        u->SetWebBindAddress(Utf8(p.webBind).constData());
        u->SetWebCertFile(p.webCert->GetPath().trimmed().toUtf8().constData());
        u->SetWebKeyFile(p.webKey->GetPath().trimmed().toUtf8().constData());
        // Back from minutes to seconds: 30 in the field is stored as 1800.
        u->SetWebSessionTimeout(uint32_t(p.webTimeout->value()) * 60);
        u->SetWebHostNames(Utf8(p.webHosts).constData());
        u->SetWebConnectionsPerAddress(uint32_t(p.webPerAddress->value()));
    }
    if (p.users) {
        ZRK_WpqUserList* list = u->GetUserList();
        // Deletions come before additions, so a name can be freed and used again in one session:
        // deleting the stored "backup" and adding a new "backup" works because the old one is gone
        // first.
        for (uint32_t id : p.deleted) {
            ZRK_WpqUser* user = nullptr;
            // The list deletes by name while the dialog remembers ids, so the name is looked up
            // here. An id no longer in the list is passed over.
            if (list->GetUser(id, &user) && user) list->DeleteUser(user->GetUserName());
        }
        for (Account& a : p.accounts) {
            ZRK_WpqUser* user = nullptr;
            if (a.id == 0) {
                // Accounts added here keep id 0 in the copy after this call. A second UpdateConfig
                // without a FillDialog between them would try to add them again, with the password
                // already wiped.
                if (!list->AddUser(a.name.c_str(), a.newPassword.c_str(), a.permissions, &user)) ok = 0;
            } else if (list->GetUser(a.id, &user) && user) {
                user->SetPermissions(a.permissions);
                if (a.secretOutcome == WPQ_SecretEdit::Typed) user->SetPassword(a.newPassword.c_str());
                // Clearing is done by setting an empty password. EditAccount sets passwordSet to
                // false when the outcome is Forgotten.
                if (a.secretOutcome == WPQ_SecretEdit::Forgotten && a.passwordSet) user->SetPassword("");
            }
            // The typed password is not needed once it was handed over, whether or not that
            // succeeded.
            Wipe(a.newPassword);
        }
    }
    explicit_bzero(secret, sizeof secret);
    return ok;
}

// ---- tests of the settings ---------------------------------------------------

void WPQ_OptionsDlg::TestEmail()
{
    Pages& p = *m_p;
    char password[ZRK_NAME_SIZE];
    // Works on the entries as they stand, so they can be tried before OK. Without a configuration
    // an empty text stands in for the stored password; if no password can be resolved, the test
    // ends without a message.
    if (!p.mailPassword->Resolve(m_userConfig ? m_userConfig->GetEmailPassword() : "", password, sizeof password))
        return;
    ZRK_SmtpClient smtp;
    smtp.SetTimeout(15000);
    const uint32_t security = CurrentCode(p.mailSecurity);
    // Connect runs on the GUI thread and holds up the window until it returns; the wait cursor is
    // the only sign of it, and the timeout set above limits the wait.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int ok =
        smtp.Connect(Utf8(p.mailServer).constData(), uint16_t(p.mailPort->value()), Utf8(p.mailAccount).constData(),
                     password, p.mailLogin->isChecked() ? 1 : 0, security == 3 ? 0 : 1, security == 3 ? 0 : security);
    // Restored before the message box opens, so that the box does not appear under a wait cursor.
    // The password is wiped on success and failure alike.
    QApplication::restoreOverrideCursor();
    explicit_bzero(password, sizeof password);
    if (ok)
        WPQ_Prompter::Information(this, "The mail server accepted the settings.");
    else
        WPQ_Prompter::Warning(this, "The mail server could not be used:\n" + Text(smtp.GetErrorText()));
}

void WPQ_OptionsDlg::TestDatabase()
{
    Pages& p = *m_p;
    // The reason starts out empty, so the warning below can tell whether Connect supplied one.
    char password[ZRK_NAME_SIZE], why[4096] = "";
    if (!p.odbcPassword->Resolve(m_userConfig ? m_userConfig->GetOdbcPassword() : "", password, sizeof password))
        return;
    ZRK_SqlManager db(m_config, m_userConfig, m_options);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int ok = db.Connect(Utf8(p.odbcSource).constData(), Utf8(p.odbcUser).constData(), password, why, sizeof why);
    QApplication::restoreOverrideCursor();
    explicit_bzero(password, sizeof password);
    if (ok)
        WPQ_Prompter::Information(this, "Connected to the data source.");
    else
        WPQ_Prompter::Warning(this, "Unable to connect to the specified ODBC data source." +
                                        (why[0] ? "\n" + Text(why) : QString()));
}

// ---- shortcuts ---------------------------------------------------------------

void WPQ_OptionsDlg::ShortcutSelected()
{
    QTreeWidgetItem* row = m_p->shortcuts->currentItem();
    // Loading a stored key is not an edit by the user, so the change signal is held back. Without
    // a current row the field is emptied.
    QSignalBlocker hold(m_p->keyEdit);
    m_p->keyEdit->setKeySequence(row ? QKeySequence(row->text(1), QKeySequence::PortableText) : QKeySequence());
}

void WPQ_OptionsDlg::AssignShortcut()
{
    Pages& p = *m_p;
    QTreeWidgetItem* row = p.shortcuts->currentItem();
    // Rows exist only after FillDialog ran with a user configuration, so m_userConfig is not null
    // past this point.
    if (!row) return;
    const uint32_t action = row->data(0, Qt::UserRole).toUInt();
    // The portable form does not depend on the language of the desktop. Comparing, displaying and
    // storing use this one form, so equal keys are equal texts.
    const QString key = p.keyEdit->keySequence().toString(QKeySequence::PortableText);
    if (!key.isEmpty()) {
        // Compares with the keys of the other actions as edited so far, not as stored. Assigning
        // an action its own key again is allowed.
        for (const auto& [other, held] : p.keys)
            if (other != action && held == key) {
                WPQ_Prompter::Information(this, QString("%1 is the shortcut of '%2' already.")
                                                    .arg(key, Text(m_userConfig->GetKeyDescription(other))));
                return;
            }
        WPQ_Command* command = nullptr;
        QByteArray text = key.toUtf8();
        // Profiles can have keys too. They are not in the map, so the configuration is asked.
        if (m_userConfig->GetCommandByKey(text.constData(), &command) && command) {
            WPQ_Prompter::Information(
                this, QString("%1 is the shortcut of the profile '%2' already.").arg(key, Text(command->GetName())));
            return;
        }
    }
    // The map is what UpdateConfig writes; the text in the row only shows it. Both have to change
    // together.
    p.keys[action] = key;
    row->setText(1, key);
}

// ---- users -------------------------------------------------------------------

namespace
{

// The account editor: name (new accounts only), password, permissions. OK
// is refused while the check gives a reason.
bool EditAccount(QWidget* parent, Account* a, bool isNew, bool own, const std::vector<Account>& all)
{
    // The account is changed only after OK; cancelling returns false with it untouched.
    WPQ_CheckedDialog dialog(parent);
    QVBoxLayout* layout = NewFrame(&dialog, isNew ? "Add User" : "Edit User", "user_16px.png");
    auto* form = new QFormLayout();
    auto* name = new QLineEdit(Text(a->name.c_str()), &dialog);
    name->setMaxLength(128);
    // The name can be typed for a new account only; for a stored one it is shown but fixed.
    name->setEnabled(isNew);
    form->addRow("User name:", name);
    auto* password = new WPQ_SecretEdit(&dialog);
    password->SetStored(a->passwordSet);
    form->addRow("Password:", password);
    layout->addLayout(form);
    auto* group = new QGroupBox("Permissions", &dialog);
    auto* grid = new QGridLayout(group);
    std::vector<std::pair<uint32_t, QCheckBox*>> boxes;
    int n = 0;
    // Runs through the single bits 1, 2, 4 and so on, and makes a box for each permission that has
    // a name.
    for (uint32_t bit = 1; bit <= ZRK_PERMISSION_ALL; bit <<= 1) {
        const char* text = WPQ_GetUserPermissionName(bit);
        if (!text || !(ZRK_PERMISSION_ALL & bit)) continue;
        auto* box = new QCheckBox(Text(text), group);
        box->setChecked(a->permissions & bit);
        // The logged-on user cannot change the right to manage users on the own account. The
        // disabled box keeps its tick and is still read below, so the right itself is preserved.
        if (own && bit == ZRK_PERMISSION_MANAGE_USERS) box->setEnabled(false);
        // Two boxes to a row: the sixth, with n = 5, goes to row 2, column 1.
        grid->addWidget(box, n / 2, n % 2);
        boxes.emplace_back(bit, box);
        ++n;
    }
    layout->addWidget(group);
    AddLine(&dialog, layout);
    AddOkCancel(&dialog, layout);
    (isNew ? static_cast<QWidget*>(name) : password)->setFocus();
    // The check reads the widgets by reference each time it is called, which works because dialog
    // and locals share this scope. For an existing account there is nothing to refuse.
    dialog.check = [&]() -> QString {
        if (!isNew) return QString();
        // Trimmed in the same way as the name taken over after OK, so the text compared is the
        // text stored.
        const std::string typed = name->text().trimmed().toStdString();
        if (typed.empty()) return "Enter the user name.";
        for (const Account& other : all)
            if (other.name == typed) return "This user exists already.";
        if (password->GetOutcome() != WPQ_SecretEdit::Typed) return "Enter a password for the new user.";
        return QString();
    };
    if (dialog.exec() != QDialog::Accepted) return false;
    if (isNew) a->name = name->text().trimmed().toStdString();
    // Rebuilt from zero, so that an unticked box takes its permission away.
    a->permissions = 0;
    for (auto& [bit, box] : boxes)
        if (box->isChecked()) a->permissions |= bit;
    a->secretOutcome = password->GetOutcome();
    // A password from an earlier edit is overwritten before a new one may take its place.
    Wipe(a->newPassword);
    if (a->secretOutcome == WPQ_SecretEdit::Typed) {
        char text[ZRK_NAME_SIZE];
        // No stored password is passed, since in this branch the text comes from what was typed.
        if (password->Resolve(nullptr, text, sizeof text)) a->newPassword = text;
        explicit_bzero(text, sizeof text);
        a->passwordSet = true;
    } else if (a->secretOutcome == WPQ_SecretEdit::Forgotten) {
        a->passwordSet = false;
    }
    return true;
}

QString PermissionsText(uint32_t permissions)
{
    // "All" needs every bit of ZRK_PERMISSION_ALL; bits outside it are ignored.
    if ((permissions & ZRK_PERMISSION_ALL) == ZRK_PERMISSION_ALL) return "All";
    QStringList names;
    // The test for a bit of 0 ends the loop when the shift runs past the highest bit. Without it,
    // a mask that uses the top bit would never let the loop end, as 0 is below any mask.
    for (uint32_t bit = 1; bit && bit <= ZRK_PERMISSION_ALL; bit <<= 1)
        if ((permissions & bit) && WPQ_GetUserPermissionName(bit)) names << Text(WPQ_GetUserPermissionName(bit));
    return names.isEmpty() ? QString("None") : names.join(", ");
}

} // namespace

void WPQ_OptionsDlg::FillUsers()
{
    Pages& p = *m_p;
    // Rebuilding the list loses the current row, so AddUser and EditUser select it again
    // afterwards.
    p.users->clear();
    for (size_t i = 0; i < p.accounts.size(); ++i) {
        const Account& a = p.accounts[i];
        auto* row = new QTreeWidgetItem(p.users);
        row->setText(0, Text(a.name.c_str()));
        row->setIcon(0, WPQ_Style::Icon("user_16px.png"));
        row->setText(1, a.passwordSet ? "Set" : "-");
        row->setText(2, PermissionsText(a.permissions));
        row->setToolTip(2, PermissionsText(a.permissions));
        // The index of the account in the vector, read back by EditUser and DeleteUser.
        row->setData(0, Qt::UserRole, int(i));
        // The test for a nonzero id keeps accounts added here from being marked as the own one
        // when m_ownUserId is 0.
        if (a.id && a.id == m_ownUserId) {
            QFont bold = row->font(0);
            bold.setBold(true);
            row->setFont(0, bold);
            row->setToolTip(0, "You");
        }
    }
}

void WPQ_OptionsDlg::AddUser()
{
    Account a;
    // A new account starts with the right to view reports; the editor shows this as a ticked box
    // that can be cleared.
    a.permissions = ZRK_PERMISSION_VIEW_REPORTS;
    if (!EditAccount(this, &a, true, false, m_p->accounts)) return;
    // Added with id 0, which tells UpdateConfig to create it.
    m_p->accounts.push_back(std::move(a));
    FillUsers();
    // Rows follow the order of the vector, so the account just appended is the last row.
    m_p->users->setCurrentItem(m_p->users->topLevelItem(m_p->users->topLevelItemCount() - 1));
}

void WPQ_OptionsDlg::EditUser()
{
    QTreeWidgetItem* row = m_p->users->currentItem();
    if (!row) return;
    const int i = row->data(0, Qt::UserRole).toInt();
    // The reference stays valid during the edit because EditAccount gets the vector as const and
    // does not resize it.
    Account& a = m_p->accounts[size_t(i)];
    if (!EditAccount(this, &a, a.id == 0, a.id && a.id == m_ownUserId, m_p->accounts)) return;
    FillUsers();
    // The edit does not reorder the accounts, so the same index finds the row again.
    m_p->users->setCurrentItem(m_p->users->topLevelItem(i));
}

void WPQ_OptionsDlg::DeleteUser()
{
    QTreeWidgetItem* row = m_p->users->currentItem();
    if (!row) return;
    const size_t i = size_t(row->data(0, Qt::UserRole).toInt());
    Account& a = m_p->accounts[i];
    // The own account cannot be deleted; the question below is not even asked.
    if (a.id && a.id == m_ownUserId) {
        WPQ_Prompter::Information(this, "You cannot delete your own account.");
        return;
    }
    if (!WPQ_Prompter::Question(this, "Warning",
                                QString("The user '%1' will be deleted. Are you sure?").arg(Text(a.name.c_str()))))
        return;
    // Only a stored account has to be deleted in the configuration. One added in this session
    // disappears with its copy.
    if (a.id) m_p->deleted.push_back(a.id);
    // Wiped before the erase, which moves the later accounts down and leaves this reference
    // pointing at another account or past the end.
    Wipe(a.newPassword);
    m_p->accounts.erase(m_p->accounts.begin() + long(i));
    // Renumbers the rows: after deleting index 1 of three accounts, the former index 2 is index 1,
    // and an old row would name the wrong account.
    FillUsers();
}
