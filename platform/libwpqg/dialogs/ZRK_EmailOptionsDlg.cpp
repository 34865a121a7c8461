/*
 * Edits one set of mail options through a small form. The constructor only builds the widgets,
 * FillDialog copies the subject and format from m_options into them, and GetOptions copies them
 * back. FillDialog has to run first: without it GetOptions would overwrite the stored subject with
 * an empty one. Both return 0 when no options were given.
 */
#include "dialogs/ZRK_EmailOptionsDlg.h"

#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_ReportFormats.h"
#include "commands/ZRK_EmailOptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_EmailOptionsDlg::ZRK_EmailOptionsDlg(QWidget* parent, const char* title, ZRK_EmailOptions* options)
    : QDialog(parent), m_options(options)
{
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "E-mail Options", "options_16px.png");
    auto* form = new QFormLayout();
    m_subject = new QLineEdit(this);
    m_subject->setMaxLength(ZRK_NAME_SIZE / 2);
    m_subject->setPlaceholderText("Vandra Report - <command name>");
    m_subject->setMinimumWidth(320);
    form->addRow("Subject:", m_subject);
    m_formats = new QComboBox(this);
    form->addRow("Attached report:", m_formats);
    layout->addLayout(form);
    auto* note = new QLabel("Leave the subject empty to name the command in it.", this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);
    AddLine(this, layout);
    AddOkCancel(this, layout);
}

int ZRK_EmailOptionsDlg::FillDialog()
{
    if (!m_options) return 0;
    m_subject->setText(Text(m_options->GetSubject()));
    m_formats->clear();
    for (const tagWPQ_REPORT_FORMAT& f : WPQ_ReportFormats::kFileFormats)
        if (m_options->IsFormatSupported(f.code)) AddCode(m_formats, f.name, f.code);
    // When no known format is supported, the current one is offered alone, named "Report" if its
    // code is unknown, so the list isn't empty and GetOptions writes the same code back.
    if (m_formats->count() == 0) {
        const tagWPQ_REPORT_FORMAT* f = WPQ_ReportFormats::Find(m_options->GetFormat());
        AddCode(m_formats, f ? f->name : "Report", m_options->GetFormat());
    }
    SelectCode(m_formats, m_options->GetFormat());
    // With a single entry there is nothing to choose, so the list is only shown.
    m_formats->setEnabled(m_formats->count() > 1);
    return 1;
}

int ZRK_EmailOptionsDlg::GetOptions()
{
    if (!m_options) return 0;
    char subject[ZRK_NAME_SIZE];
    CopyCut(m_subject->text().trimmed(), subject, sizeof subject);
    m_options->SetSubject(subject);
    if (m_formats->count()) m_options->SetFormat(CurrentCode(m_formats));
    return 1;
}
