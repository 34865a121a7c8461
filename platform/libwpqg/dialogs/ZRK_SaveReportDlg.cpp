/*
 * Collects where and how one report is saved. The constructor builds the fields for the report
 * type, InitDialog then proposes a title and file name, FormatChanged keeps the fields in step
 * with the chosen format, and accept checks the target before the dialog closes. The getters read
 * the widgets directly, so the caller uses them after exec and before the dialog is destroyed.
 */
#include "dialogs/ZRK_SaveReportDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "ZRK_Time.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_ReportFormats.h"
#include "report/ZRK_ClsReport.h"
#include "size/ZRK_SizeReport.h"
#include "widgets/WPQ_PathEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_SaveReportDlg::ZRK_SaveReportDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, uint32_t reportType, int mode)
    : QDialog(parent), m_reportType(reportType)
{
    const bool size = reportType == ZRK_SizeReport::kType;
    QVBoxLayout* layout = NewFrame(this, "Save Report", "save_16px.png");
    QFormLayout* file = AddGroup(this, layout, "Report File");
    m_format = new QComboBox(this);
    for (const tagWPQ_REPORT_FORMAT& f : WPQ_ReportFormats::kFileFormats)
        AddCode(m_format, f.name, f.code);
    // The native file and the database are offered just for classification reports, and only in
    // mode 1.
    if (mode == 1 && !size) {
        AddCode(m_format, WPQ_ReportFormats::kNative.name, WPQ_ReportFormats::kNative.code);
        AddCode(m_format, WPQ_ReportFormats::kDatabase.name, WPQ_ReportFormats::kDatabase.code);
    }
    m_path = new WPQ_PathEdit(this, WPQ_PathKind::SaveFile, "Enter Report File Name");
    m_title = new QLineEdit(this);
    m_title->setMaxLength(259);
    file->addRow("Format:", m_format);
    file->addRow("File:", m_path);
    file->addRow("Title:", m_title);

    QFormLayout* content = AddGroup(this, layout, "Content");
    m_scope = new QComboBox(this);
    AddCode(m_scope, "The whole report", kScopeWhole);
    AddCode(m_scope, size ? "The folder shown" : "The level shown", kScopeLevel);
    m_levels = new QSpinBox(this);
    m_levels->setRange(0, 1000000);
    // Qt shows the special text at the minimum of the range, so "All" stands for the value 0.
    m_levels->setSpecialValueText("All");
    m_levels->setValue(0);
    m_files = new QSpinBox(this);
    m_files->setRange(0, 1000000);
    m_files->setValue(size ? 20 : 100);
    // For a classification report 0 stays a plain number in the box, without the meaning "All".
    if (size) m_files->setSpecialValueText("All");
    m_compress = new QCheckBox("Pack the report into a zip archive", this);
    content->addRow("Report:", m_scope);
    content->addRow(size ? "Folder levels:" : "Levels:", m_levels);
    content->addRow(size ? "Entries per folder:" : "Files per class:", m_files);
    content->addRow(m_compress);
    layout->addStretch(1);
    AddLine(this, layout);
    AddOkCancel(this, layout, "Save");
    // Connected after the formats were added, so filling the box does not call FormatChanged while
    // later widgets are still missing. The direct call at the end sets the state for the first
    // format.
    connect(m_format, &QComboBox::currentIndexChanged, this, &ZRK_SaveReportDlg::FormatChanged);
    setMinimumWidth(560);
    FormatChanged();
}

int ZRK_SaveReportDlg::Init(const char* title)
{
    QString name = Text(title).trimmed();
    m_title->setText(name);
    // The substitute name goes into the file name alone; the title field stays empty.
    if (name.isEmpty())
        name = m_reportType == ZRK_SizeReport::kType ? "Disk Space Analysis Report" : "File Classification Report";
    char folder[ZRK_PATH_SIZE];
    // Without a user folder the proposal falls back to the root, so the path is absolute in either
    // case.
    if (!ZRK_GetUserDir(folder, sizeof folder)) ZRK_StrnCpy(folder, "/", sizeof folder);
    char stamp[260];
    ZRK_GetDateTimeStringEx(stamp, sizeof stamp, "-", "");
    QByteArray safe = (name + " " + QString::fromUtf8(stamp)).toUtf8();
    char fileName[260];
    // Cut to the buffer first and normalized afterwards, since a title may hold characters that do
    // not belong in a file name.
    ZRK_StrnCpy(fileName, safe.constData(), sizeof fileName);
    ZRK_NormalizeFileName(fileName, sizeof fileName);
    // The added ".x" is an extension for WithExtension to work on. Without it, a dot in the title,
    // as in "Disk 1.5", could be the last one in the name.
    m_path->SetPath(WPQ_ReportFormats::WithExtension(
        QString::fromUtf8(folder) + "/" + QString::fromUtf8(fileName) + ".x", CurrentCode(m_format)));
    return 1;
}

int ZRK_SaveReportDlg::InitDialog(ZRK_ClsReport* report)
{
    // The cast makes the call through a const pointer, so only a const GetReportTitle can be
    // chosen.
    return report ? Init(static_cast<const ZRK_ClsReport*>(report)->GetReportTitle()) : 0;
}

int ZRK_SaveReportDlg::InitDialog(ZRK_SizeReport* report)
{
    return report ? Init(report->GetReportTitle()) : 0;
}

void ZRK_SaveReportDlg::FormatChanged()
{
    uint32_t code = CurrentCode(m_format);
    const bool database = code == WPQ_ReportFormats::kDatabase.code;
    const bool packable = code != WPQ_ReportFormats::kNative.code && !database;
    m_path->setEnabled(!database);
    m_compress->setEnabled(packable);
    // A disabled box keeps its check mark, and GetCompress reads the mark; it is removed so that
    // no archive is asked for.
    if (!packable) m_compress->setChecked(false);
    // Summaries list no files and the native file keeps everything; the
    // database keeps the levels and the files per class set here.
    const tagWPQ_REPORT_FORMAT* f = WPQ_ReportFormats::Find(code);
    // Summaries are told apart by the end of their format name, so renaming a format can change
    // whether this field is enabled.
    m_files->setEnabled(database || (packable && f && !QString(f->name).endsWith("Summary")));
    m_levels->setEnabled(packable || database);
    // The extension follows the format while the rest of the path stays as typed. An empty path is
    // left empty, and the path is kept while the database is selected.
    if (!database && !m_path->GetPath().isEmpty())
        m_path->SetPath(WPQ_ReportFormats::WithExtension(m_path->GetPath(), code));
}

void ZRK_SaveReportDlg::accept()
{
    if (CurrentCode(m_format) != WPQ_ReportFormats::kDatabase.code) {
        QFileInfo file(m_path->GetPath());
        // The parent folder must exist, the file need not: with /home/reports present,
        // /home/reports/a.html passes whether or not it exists, but /home/reports itself is
        // refused as a folder.
        if (m_path->GetPath().isEmpty() || !file.isAbsolute() || !QFileInfo(file.path()).isDir() || file.isDir()) {
            WPQ_Prompter::Information(this, "Enter the name of the report file in an existing folder.");
            return;
        }
    }
    QDialog::accept();
}

int ZRK_SaveReportDlg::GetData(uint32_t* format, char* path, uint32_t size) const
{
    if (!format || !path) return 0;
    *format = CurrentCode(m_format);
    if (*format == WPQ_ReportFormats::kDatabase.code) {
        // The path is emptied so that the caller does not read an old one; with size 0 there is no
        // byte to write.
        if (size) path[0] = '\0';
        return 1;
    }
    return CopyWhole(m_path->GetPath(), path, size);
}

int ZRK_SaveReportDlg::GetReportTitle(char* title, uint32_t size) const
{
    if (!title || !size) return 0;
    CopyCut(m_title->text().trimmed(), title, size);
    return 1;
}

uint32_t ZRK_SaveReportDlg::GetExportScope() const
{
    return CurrentCode(m_scope);
}

uint32_t ZRK_SaveReportDlg::GetExportLevels() const
{
    // 0 means all levels. The value is returned even while the box is disabled for the chosen
    // format.
    return uint32_t(m_levels->value());
}

uint32_t ZRK_SaveReportDlg::GetFilesPerClass() const
{
    return uint32_t(m_files->value());
}

int ZRK_SaveReportDlg::GetCompress() const
{
    return m_compress->isChecked() ? 1 : 0;
}
