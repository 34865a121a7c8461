/*
 * Collects a host string and a listing mode before shares are listed. FillDialog puts the form
 * into its starting state, accept refuses an entry that is blank once trimmed, and GetData trims
 * the same way before copying, so an accepted dialog has a host to return.
 */
#include "dialogs/ZRK_NetEnumSharesDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_NetEnumSharesDlg::ZRK_NetEnumSharesDlg(QWidget* parent, const char* title) : QDialog(parent)
{
    QVBoxLayout* layout = NewFrame(this, title && *title ? title : "Servers or NAS Devices", "connect_16px.png");
    auto* form = new QFormLayout();
    m_hosts = new QLineEdit(this);
    m_hosts->setMaxLength(500);
    m_hosts->setPlaceholderText("fileserver, 192.168.1.20, nas.local:4455");
    m_hosts->setMinimumWidth(380);
    form->addRow("Hosts:", m_hosts);
    m_mode = new QComboBox(this);
    AddCode(m_mode, "List the shares with the disk space of each", 0);
    AddCode(m_mode, "List the shares only (faster)", 1);
    form->addRow("Shares:", m_mode);
    layout->addLayout(form);
    auto* note = new QLabel("Separate several hosts with blanks, commas or semicolons.", this);
    layout->addWidget(note);
    AddLine(this, layout);
    AddOkCancel(this, layout, "Search");
}

int ZRK_NetEnumSharesDlg::FillDialog()
{
    m_hosts->clear();
    SelectCode(m_mode, 0);
    m_hosts->setFocus();
    return 1;
}

int ZRK_NetEnumSharesDlg::GetData(uint32_t* mode, char* text, uint32_t size) const
{
    // Written before the host checks, so the caller gets the mode even when the result is 0.
    if (mode) *mode = CurrentCode(m_mode);
    const QString hosts = m_hosts->text().trimmed();
    if (hosts.isEmpty() || !text) return 0;
    return CopyWhole(hosts, text, size);
}

void ZRK_NetEnumSharesDlg::accept()
{
    // Overriding accept catches OK and Enter alike; returning without the base call keeps the
    // dialog open with the entry as it was.
    if (m_hosts->text().trimmed().isEmpty()) {
        WPQ_Prompter::Information(this, "Enter one or more host names or IP addresses.");
        return;
    }
    QDialog::accept();
}
