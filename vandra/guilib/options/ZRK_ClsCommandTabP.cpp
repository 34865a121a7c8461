/*
 * Edits a command's thread counts, speed modes and report delivery in two grid blocks. FillTab
 * loads the widgets and then runs the click handlers itself to set which fields are enabled;
 * afterwards the signals keep that state current. UpdateCommand writes everything back, including
 * the mail options, which the page holds as its own copy in between.
 */
#include "options/ZRK_ClsCommandTabP.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_ReportFormats.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/WPQ_Config.h"
#include "dialogs/ZRK_EmailOptionsDlg.h"
#include "engine/WPQ_Product.h"
#include "options/ZRK_ClsPageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

using namespace ZRK_ClsPageKit;
using WPQ_DialogKit::CurrentCode;

namespace
{

// The report formats the page offers, in the order shown; the first twelve
// (the writers' files) can also be mailed.
struct ReportChoice {
    uint32_t code;
    const char* icon;
};
// NewFormatList takes a prefix of this table, so the order matters beyond looks: an entry added
// among the first twelve would show in the mail list and push the twelfth out of it. Formats that
// cannot be mailed belong at the end.
constexpr ReportChoice kReportChoices[] = {
    {11, "file_html_16px.png"},  {0, "file_html_16px.png"},   {10, "file_pdf_16px.png"},  {6, "file_pdf_16px.png"},
    {16, "file_excel_16px.png"}, {15, "file_excel_16px.png"}, {12, "file_text_16px.png"}, {1, "file_text_16px.png"},
    {13, "file_csv_16px.png"},   {2, "file_csv_16px.png"},    {14, "file_xml_16px.png"},  {5, "file_xml_16px.png"},
    {3, "nativerep_16px.png"},   {4, "database_16px.png"},
};
constexpr int kMailedChoices = 12;
constexpr uint32_t kDatabaseFormat = 4;
// The address field takes 130 characters, and no more than its 260-byte
// record holds.
constexpr int kAddressCharacters = 130;

// The two formats at the end of the table are named here and the others come from Find. Its result
// is dereferenced at once, so each other code in the table must be one that Find knows.
const char* ChoiceText(uint32_t code)
{
    if (code == WPQ_ReportFormats::kNative.code) return "QZR Report";
    if (code == WPQ_ReportFormats::kDatabase.code) return "SQL Database";
    return WPQ_ReportFormats::Find(code)->name;
}

QComboBox* NewFormatList(QWidget* parent, int choices)
{
    auto* list = new QComboBox(parent);
    list->setMaxVisibleItems(20);
    // Each item carries its format code as data, because the position in the list is not the code:
    // the first item has code 11 and the second code 0.
    for (int i = 0; i < choices; ++i)
        WPQ_DialogKit::AddCode(list, ChoiceText(kReportChoices[i].code), kReportChoices[i].code,
                               kReportChoices[i].icon);
    return list;
}

// Selects the item of a code, or none when the list does not offer it.
void ShowFormat(QComboBox* list, uint32_t code)
{
    list->setCurrentIndex(list->findData(QVariant(code)));
}

} // namespace

ZRK_ClsCommandTabP::ZRK_ClsCommandTabP(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig)
    : ZRK_ClsCommandTab(parent), m_config(config), m_userConfig(userConfig), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    // The product type sets the upper limit of both thread fields, so config must not be null.
    const int maximum = int(WPQ_GetMaxProcThreads(config->GetProductType()));
    m_threads = NewCount(this, 1, maximum, 1);
    // 0 lets the engine choose the scanners (one per core, more while the
    // walk waits on the disk): the field's lowest value says so.
    m_scanThreads = NewCount(this, 0, maximum, 1);
    // Qt shows this text in place of the number at the field's minimum, and without the suffix. It
    // depends on the range starting at 0; with another minimum that value would read "Automatic"
    // instead.
    m_scanThreads->setSpecialValueText("Automatic");
    m_scanThreads->setSuffix(" Threads");
    m_scanMode = NewList(this, {"Fault Tolerant", "High Performance"});
    m_performance = NewList(this, {"Full Speed", "Medium Speed", "Low Speed"});
    // The wide form puts labels over columns 0-1 and editors over columns 2-3. The editors then
    // start in column 2, in line with the destination and address fields of the two rows below.
    AddRow(m_grid, 0, "File Classification Threads:", m_threads, true)->setFixedWidth(kLabelWidth);
    AddRow(m_grid, 1, "Directories Scanning Threads:", m_scanThreads, true);
    AddRow(m_grid, 2, "Directories Scanning Mode:", m_scanMode, true);
    AddRow(m_grid, 3, "Performance Mode:", m_performance, true);

    m_save = new QCheckBox("Save", this);
    m_saveFormat = NewFormatList(this, int(std::size(kReportChoices)));
    m_destination = new QLineEdit(this);
    WPQ_DialogKit::LimitBytes(m_destination, ZRK_PATH_SIZE);
    m_browse = NewSmallButton(this, "", "dir_16px.png", "Select Destination Directory or File Name");
    m_send = new QCheckBox("Send", this);
    m_sendFormat = NewFormatList(this, kMailedChoices);
    m_address = new QLineEdit(this);
    // Both limits are needed: 130 two-byte characters take 260 bytes, which leaves no room for the
    // terminator, so the byte limit stops such an address at 129. For plain ASCII text the
    // character limit is reached first.
    WPQ_DialogKit::LimitBytes(m_address, ZRK_NAME_SIZE, kAddressCharacters);
    m_sendOptions = NewSmallButton(this, "...", "options_16px.png", "Send Report Options");
    // Rows 4 and 5 place one widget per column: box, format, text field, button. The casts give
    // the braced list a single element type.
    int column = 0;
    for (QWidget* w : {static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_saveFormat),
                       static_cast<QWidget*>(m_destination), static_cast<QWidget*>(m_browse)}) {
        w->setFixedHeight(kRowHeight);
        m_grid->addWidget(w, 4, column++);
    }
    column = 0;
    for (QWidget* w : {static_cast<QWidget*>(m_send), static_cast<QWidget*>(m_sendFormat),
                       static_cast<QWidget*>(m_address), static_cast<QWidget*>(m_sendOptions)}) {
        w->setFixedHeight(kRowHeight);
        m_grid->addWidget(w, 5, column++);
    }
    // Spare width goes to column 2, which holds the two text fields, while row 6 is empty and
    // takes the spare height.
    m_grid->setColumnStretch(2, 1);
    m_grid->setRowStretch(6, 1);

    connect(m_save, &QCheckBox::clicked, this, &ZRK_ClsCommandTabP::SaveReportClicked);
    connect(m_saveFormat, &QComboBox::currentIndexChanged, this, &ZRK_ClsCommandTabP::SaveReportFormatChanged);
    connect(m_browse, &QToolButton::clicked, this, &ZRK_ClsCommandTabP::BrowseSaveReportFile);
    connect(m_send, &QCheckBox::clicked, this, &ZRK_ClsCommandTabP::SendReportClicked);
    connect(m_sendOptions, &QToolButton::clicked, this, &ZRK_ClsCommandTabP::SendReportOptionsClicked);
}

int ZRK_ClsCommandTabP::FillTab(ZRK_ClsCommand* command)
{
    m_performance->setCurrentIndex(IndexOf(m_performance, command->GetPerfMode()));
    SetCount(m_threads, command->GetStreamCount());
    SetCount(m_scanThreads, command->GetDirScanThreads());
    m_scanMode->setCurrentIndex(IndexOf(m_scanMode, command->GetDirScanMode()));
    m_save->setChecked(command->GetSaveReport() != 0);
    ShowFormat(m_saveFormat, command->GetSaveReportFormat());
    m_destination->setText(WPQ_DialogKit::Text(command->GetSaveReportFile()));
    m_send->setChecked(command->GetSendReport() != 0);
    ShowFormat(m_sendFormat, command->GetSendReportFormat());
    m_address->setText(WPQ_DialogKit::Text(command->GetSendReportAddress()));
    m_emailOptions.SetContent(command->GetSendReportOptions());
    // setChecked does not emit clicked, so the handlers are called by hand. Without these calls
    // the fields would keep the enabled state of the values shown before.
    SaveReportClicked();
    SaveReportFormatChanged(m_saveFormat->currentIndex());
    SendReportClicked();
    return 1;
}

int ZRK_ClsCommandTabP::UpdateCommand(ZRK_ClsCommand* command)
{
    // A mode the list does not offer (none shown) stays as it was.
    if (m_performance->currentIndex() >= 0) command->SetPerfMode(uint32_t(m_performance->currentIndex()));
    command->SetStreamCount(uint32_t(m_threads->value()));
    command->SetDirScanThreads(uint32_t(m_scanThreads->value()));
    if (m_scanMode->currentIndex() >= 0) command->SetDirScanMode(uint32_t(m_scanMode->currentIndex()));
    // The format and the destination are stored even when the box is off, so the choice is still
    // there when saving is turned on again. Sending is treated the same way below.
    command->SetSaveReport(m_save->isChecked() ? 1 : 0);
    command->SetSaveReportFormat(CurrentCode(m_saveFormat));
    QByteArray destination = m_destination->text().toUtf8();
    int written = command->SetSaveReportFile(destination.constData());
    command->SetSendReport(m_send->isChecked() ? 1 : 0);
    command->SetSendReportFormat(CurrentCode(m_sendFormat));
    QByteArray address = m_address->text().toUtf8();
    // The three writes that can fail are combined into one result. A failure does not stop the
    // later ones, so a 0 result can leave the command partly updated.
    written &= command->SetSendReportAddress(address.constData());
    written &= command->GetSendReportOptions()->SetContent(&m_emailOptions);
    return written;
}

// The format list depends on the box alone, but the destination depends on box and format
// together, so that part is left to SaveReportFormatChanged.
void ZRK_ClsCommandTabP::SaveReportClicked()
{
    m_saveFormat->setEnabled(m_save->isChecked());
    SaveReportFormatChanged(m_saveFormat->currentIndex());
}

// Ignores the index it is given and reads the widgets, so it can also be called directly. With the
// box checked, code 11 enables the destination and the browse button, while code 4 disables both.
void ZRK_ClsCommandTabP::SaveReportFormatChanged(int)
{
    // The database needs no destination.
    bool file = m_save->isChecked() && CurrentCode(m_saveFormat) != kDatabaseFormat;
    m_destination->setEnabled(file);
    m_browse->setEnabled(file);
}

void ZRK_ClsCommandTabP::BrowseSaveReportFile()
{
    ChoosePathInto(m_destination, WPQ_PathKind::Directory, "Select Destination Directory");
}

void ZRK_ClsCommandTabP::SendReportClicked()
{
    // The mail list has no database entry, so unlike saving, the box alone decides here.
    bool send = m_send->isChecked();
    m_sendFormat->setEnabled(send);
    m_address->setEnabled(send);
    m_sendOptions->setEnabled(send);
}

void ZRK_ClsCommandTabP::SendReportOptionsClicked()
{
    ZRK_EmailOptionsDlg dialog(this, "Send Report Options", &m_emailOptions);
    dialog.FillDialog();
    // GetOptions runs only for an accepted dialog, and the command still sees nothing of it before
    // UpdateCommand.
    if (dialog.exec() == QDialog::Accepted) dialog.GetOptions();
}
