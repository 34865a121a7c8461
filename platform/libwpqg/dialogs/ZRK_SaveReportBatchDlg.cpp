/*
 * Asks for the format, detail and folder of a batch of reports, one for each selected category.
 * The constructor fills the choices and proposes the user's folder, accept checks the folder when
 * OK is pressed, and GetData hands the choices to the caller afterwards. Nothing is written here.
 */
#include "dialogs/ZRK_SaveReportBatchDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_ReportFormats.h"
#include "widgets/WPQ_PathEdit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_SaveReportBatchDlg::ZRK_SaveReportBatchDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser*, const char* title,
                                               int mode)
    : QDialog(parent)
{
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "Export Reports", "save_16px.png");
    auto* note = new QLabel("One report is written for each selected category, named after it.", this);
    note->setWordWrap(true);
    layout->addWidget(note);
    QFormLayout* form = AddGroup(this, layout, "Reports");
    m_format = new QComboBox(this);
    for (const tagWPQ_REPORT_FORMAT& f : WPQ_ReportFormats::kFileFormats)
        AddCode(m_format, f.name, f.code);
    form->addRow("Format:", m_format);
    // In other modes m_detail stays null, and GetData then reports detail 0.
    if (mode == 1) {
        m_detail = new QComboBox(this);
        AddCode(m_detail, "Top three levels, no files", 0);
        AddCode(m_detail, "Top three levels and the 100 largest files of each class", 1);
        AddCode(m_detail, "Every level and every file", 2);
        form->addRow("Detail:", m_detail);
    }
    m_folder = new WPQ_PathEdit(this, WPQ_PathKind::Directory, "Folder of the Reports");
    char home[ZRK_PATH_SIZE];
    // If the user's folder cannot be found, the field starts empty and accept refuses it until a
    // folder is chosen.
    if (ZRK_GetUserDir(home, sizeof home)) m_folder->SetPath(QString::fromUtf8(home));
    form->addRow("Folder:", m_folder);
    layout->addStretch(1);
    AddLine(this, layout);
    AddOkCancel(this, layout, "Export");
    setMinimumWidth(560);
}

void ZRK_SaveReportBatchDlg::accept()
{
    QFileInfo folder(m_folder->GetPath());
    // A relative path is refused even if it exists, as its meaning would depend on the current
    // directory of the process.
    if (m_folder->GetPath().isEmpty() || !folder.isAbsolute() || !folder.isDir()) {
        WPQ_Prompter::Information(this, "Select an existing folder for the reports.");
        return;
    }
    QDialog::accept();
}

int ZRK_SaveReportBatchDlg::GetData(uint32_t* format, uint32_t* detail, char* folder, uint32_t size) const
{
    if (!format || !detail || !folder) return 0;
    *format = CurrentCode(m_format);
    *detail = m_detail ? CurrentCode(m_detail) : 0;
    // Format and detail are already stored when this fails, so the caller must go by the return
    // value.
    return CopyWhole(m_folder->GetPath(), folder, size);
}
