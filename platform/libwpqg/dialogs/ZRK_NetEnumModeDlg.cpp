/*
 * Asks how a network search should run and hands the answers back as numbers and a host string.
 * Two exclusive pairs of radio buttons stand for kind and mode; FillDialog checks one button in
 * each and GetData reads them back as 0 or 1. GetHostList returns the typed hosts separately, so a
 * caller that wants the whole answer needs both getters.
 */
#include "dialogs/ZRK_NetEnumModeDlg.h"

#include "base/WPQ_DialogKit.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

ZRK_NetEnumModeDlg::ZRK_NetEnumModeDlg(QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* layout = NewFrame(this, "Search the Network", "web_16px.png");
    auto* show = new QGroupBox("Show", this);
    auto* showLayout = new QVBoxLayout(show);
    m_shares = new QRadioButton("The network shares found", show);
    m_servers = new QRadioButton("The servers and NAS devices found, with their shares", show);
    showLayout->addWidget(m_shares);
    showLayout->addWidget(m_servers);
    layout->addWidget(show);
    auto* list = new QGroupBox("Shares", this);
    auto* listLayout = new QVBoxLayout(list);
    m_space = new QRadioButton("With the disk space of each share (opens every share)", list);
    m_names = new QRadioButton("Names only (faster)", list);
    listLayout->addWidget(m_space);
    listLayout->addWidget(m_names);
    layout->addWidget(list);
    QFormLayout* hosts = AddGroup(this, layout, "Hosts");
    m_hosts = new QLineEdit(this);
    LimitBytes(m_hosts, 4096);
    m_hosts->setPlaceholderText("nas.example.net 192.168.1.20:4455");
    m_hosts->setToolTip("Servers to search besides the ones found on the network: names or addresses, with "
                        "\":port\" where a server listens on another port");
    hosts->addRow("Also search:", m_hosts);
    // Each pair is a group of its own.
    auto* a = new QButtonGroup(this);
    a->addButton(m_shares);
    a->addButton(m_servers);
    auto* b = new QButtonGroup(this);
    b->addButton(m_space);
    b->addButton(m_names);
    AddLine(this, layout);
    AddOkCancel(this, layout, "Search");
    // Leaves each pair with a button checked from the start, so GetData has a definite answer even
    // if the caller does not use FillDialog.
    FillDialog(0, 0);
}

// Any number other than 1 selects the first choice: FillDialog(7, 1) checks the shares and the
// names only.
int ZRK_NetEnumModeDlg::FillDialog(uint32_t kind, uint32_t mode)
{
    (kind == 1 ? m_servers : m_shares)->setChecked(true);
    (mode == 1 ? m_names : m_space)->setChecked(true);
    return 1;
}

int ZRK_NetEnumModeDlg::GetHostList(char* buffer, uint32_t size) const
{
    if (CopyWhole(m_hosts->text().trimmed(), buffer, size)) return 1;
    // Makes sure no part of a list that failed to copy is left for the caller to use.
    if (buffer && size) buffer[0] = 0;
    return 0;
}

int ZRK_NetEnumModeDlg::GetData(uint32_t* kind, uint32_t* mode) const
{
    // Either pointer may be null when the caller wants just the other value.
    if (kind) *kind = m_servers->isChecked() ? 1 : 0;
    if (mode) *mode = m_names->isChecked() ? 1 : 0;
    return 1;
}
