/*
 * Joins a text entry and a chooser button into one path field, where the entry's text is the only
 * copy of the path. Typing, SetPath and a chosen path all change that text, so each of them
 * reports through PathChanged. The signal carries the text as it stands, while GetPath trims it.
 */
#include "widgets/WPQ_PathEdit.h"

#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "base/WPQ_Style.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

WPQ_PathEdit::WPQ_PathEdit(QWidget* parent, WPQ_PathKind kind, const QString& chooserTitle, const QString& filter)
    : QWidget(parent), m_kind(kind), m_title(chooserTitle), m_filter(filter)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_entry = new QLineEdit(this);
    m_browse = new QToolButton(this);
    m_browse->setText("Browse ...");
    m_browse->setIcon(WPQ_Style::Icon(kind == WPQ_PathKind::Directory ? "folder_16px.png" : "file_16px.png"));
    m_browse->setIconSize(QSize(16, 16));
    m_browse->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(m_entry, 1);
    row->addWidget(m_browse);
    connect(m_browse, &QToolButton::clicked, this, &WPQ_PathEdit::Browse);
    connect(m_entry, &QLineEdit::textChanged, this, &WPQ_PathEdit::PathChanged);
}

QString WPQ_PathEdit::GetPath() const
{
    return m_entry->text().trimmed();
}

void WPQ_PathEdit::SetPath(const QString& path)
{
    m_entry->setText(path);
}

void WPQ_PathEdit::Browse()
{
    QString start = GetPath();
    // A file to be saved need not exist yet, so its folder is tested instead: /tmp/new.txt is a
    // usable start as long as /tmp exists.
    if (start.isEmpty() || !QFileInfo::exists(m_kind == WPQ_PathKind::SaveFile ? QFileInfo(start).path() : start)) {
        char home[ZRK_PATH_SIZE];
        start = ZRK_GetUserDir(home, sizeof home) ? QString::fromUtf8(home) : QString("/");
    }
    QString chosen = WPQ_Prompter::ChoosePath(this, m_kind, m_title, start, m_filter);
    if (!chosen.isEmpty()) m_entry->setText(chosen);
}
