/*
 * Edits which sound file belongs to each notification event and whether it is switched on.
 * UpdateSoundsView builds one row per sound and has to be called after the constructor, which
 * leaves the list empty. Browse and Clear change just the rows, which hold the edited path and
 * check state. accept checks the rows first and then writes them back to the sounds by position,
 * so the sound list must keep its order and length while the dialog is open.
 */
#include "dialogs/ZRK_SoundListDlg.h"

#include "ZRK_FileSys.h"
#include "ZRK_Shell.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Mnemonics.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_Style.h"
#include "config/ZRK_SoundList.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{

enum { kColumnEvent = 0, kColumnFile = 1 };
const int kTypeRole = Qt::UserRole + 1;
// Holds the full path, since the cell itself shows the file name alone.
const int kSoundFileRole = Qt::UserRole + 2;

// The player is created at the first call, so SetPlayer can be used at any time. It is returned by
// reference so that SetPlayer can replace it. A result of 0 means that no player was started.
ZRK_SoundListDlg::Player& CurrentPlayer()
{
    static ZRK_SoundListDlg::Player player = [](const char* file) { return ZRK_PlayNotificationSound(file); };
    return player;
}

// Stands in for the description of a sound that has none.
const char* EventName(uint32_t type)
{
    switch (type) {
    case ZRK_SOUND_TASK_COMPLETED: return "Task completed";
    case ZRK_SOUND_TASK_FAILED: return "Task failed";
    case ZRK_SOUND_SPACE_ALARM: return "Disk space alarm";
    default: return "Other event";
    }
}

// Keeps the stored path, the visible name and the tool tip in step: "/usr/share/sounds/bell.oga"
// shows as "bell.oga". The default brush takes back the grey of an earlier empty row. The check
// box is left to the callers.
void ShowFile(QTreeWidgetItem* row, const QString& path)
{
    row->setData(kColumnFile, kSoundFileRole, path);
    row->setText(kColumnFile, path.isEmpty() ? QString("(no sound file)") : QFileInfo(path).fileName());
    row->setToolTip(kColumnFile, path);
    row->setForeground(kColumnFile, path.isEmpty() ? QBrush(Qt::gray) : QBrush());
}

} // namespace

// The former player is returned so that the caller can put it back later.
ZRK_SoundListDlg::Player ZRK_SoundListDlg::SetPlayer(Player player)
{
    Player previous = CurrentPlayer();
    CurrentPlayer() = std::move(player);
    return previous;
}

ZRK_SoundListDlg::ZRK_SoundListDlg(QWidget* parent, ZRK_SoundList* sounds) : QDialog(parent), m_sounds(sounds)
{
    QVBoxLayout* layout = NewFrame(this, "Notification Sounds", "sound_16px.png");
    auto* body = new QHBoxLayout();
    m_list = NewList(this, {"Event", "Sound File"}, false);
    m_list->setRootIsDecorated(false);
    m_list->setColumnWidth(kColumnEvent, 190);
    m_list->header()->setStretchLastSection(true);
    body->addWidget(m_list, 1);
    auto* side = new QVBoxLayout();
    m_browse = AddSideButton(this, side, "folder_16px.png", "Browse ...", [this] { Browse(); });
    m_play = AddSideButton(this, side, "play_16px.png", "Play", [this] { Play(); });
    m_clear = AddSideButton(this, side, "remove_16px.png", "Clear", [this] { Clear(); });
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);
    AddLine(this, layout);
    AddOkCancel(this, layout);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &ZRK_SoundListDlg::SelectionChanged);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Browse(); });
    // Needs the three buttons to exist. With no rows yet, it disables them all.
    SelectionChanged();
    resize(560, 260);
}

// Gives the first button that matches, or null when none does.
QPushButton* ZRK_SoundListDlg::GetButton(const QString& text) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (WPQ_Mnemonics::Plain(b->text()) == text) return b;
    return nullptr;
}

// Without a sound list the view is emptied and the result is 0.
int ZRK_SoundListDlg::UpdateSoundsView()
{
    m_list->clear();
    if (!m_sounds) return 0;
    for (auto* item = m_sounds->GetHead(); item; item = item->GetNext()) {
        const ZRK_Sound* sound = item->GetValue();
        auto* row = new QTreeWidgetItem(m_list);
        const QString description = Text(sound->GetDescription());
        row->setText(kColumnEvent, description.isEmpty() ? EventName(sound->GetType()) : description);
        row->setIcon(kColumnEvent, WPQ_Style::Icon("sound_16px.png"));
        row->setCheckState(kColumnEvent, sound->IsEnabled() ? Qt::Checked : Qt::Unchecked);
        row->setData(kColumnEvent, kTypeRole, sound->GetType());
        ShowFile(row, Text(sound->GetFileName()));
    }
    if (m_list->topLevelItemCount()) m_list->setCurrentItem(m_list->topLevelItem(0));
    // Called by hand as well, so the buttons are right even when there was no row to select.
    SelectionChanged();
    return 1;
}

QTreeWidgetItem* ZRK_SoundListDlg::Current() const
{
    QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

// Browse needs a row; Play and Clear also need a file in it.
void ZRK_SoundListDlg::SelectionChanged()
{
    QTreeWidgetItem* row = Current();
    const bool file = row && !row->data(kColumnFile, kSoundFileRole).toString().isEmpty();
    m_browse->setEnabled(row != nullptr);
    m_play->setEnabled(file);
    m_clear->setEnabled(file);
}

void ZRK_SoundListDlg::Browse()
{
    QTreeWidgetItem* row = Current();
    if (!row) return;
    QString start = row->data(kColumnFile, kSoundFileRole).toString();
    if (start.isEmpty()) start = "/usr/share/sounds";
    QString path = WPQ_Prompter::ChoosePath(this, WPQ_PathKind::OpenFile, "Select Sound File", start,
                                            "Sound Files (*.wav *.ogg *.oga *.flac *.mp3);;All Files (*)");
    if (path.isEmpty()) return;
    // The length is counted in UTF-8 bytes, the form in which accept stores the path: an "é"
    // counts as two. A path of exactly ZRK_PATH_SIZE bytes is refused too.
    if (path.toUtf8().size() >= int(ZRK_PATH_SIZE)) {
        WPQ_Prompter::Information(this, "The path of the sound file is too long.");
        return;
    }
    ShowFile(row, path);
    // Choosing a file switches the sound on. The selection does not change by this, so the buttons
    // are updated by hand.
    row->setCheckState(kColumnEvent, Qt::Checked);
    SelectionChanged();
}

void ZRK_SoundListDlg::Play()
{
    QTreeWidgetItem* row = Current();
    if (!row) return;
    QByteArray path = row->data(kColumnFile, kSoundFileRole).toString().toUtf8();
    // Looked up at the moment of playing, as the file may have gone since it was chosen.
    if (!ZRK_IsFileExists(path.constData())) {
        WPQ_Prompter::Information(this, "The sound file does not exist.");
        return;
    }
    if (!CurrentPlayer()(path.constData())) WPQ_Prompter::Information(this, "No sound player could be started.");
}

void ZRK_SoundListDlg::Clear()
{
    QTreeWidgetItem* row = Current();
    if (!row) return;
    ShowFile(row, QString());
    // A row left checked without a file would make accept refuse the dialog.
    row->setCheckState(kColumnEvent, Qt::Unchecked);
    SelectionChanged();
}

// Works in two passes: every row is checked before the first sound is written, so a refusal leaves
// the list as it was. A sound that is switched off may have no file, and one that has a file keeps
// it.
void ZRK_SoundListDlg::accept()
{
    if (!m_sounds) return QDialog::reject();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        if (row->checkState(kColumnEvent) == Qt::Checked &&
            row->data(kColumnFile, kSoundFileRole).toString().isEmpty()) {
            m_list->setCurrentItem(row);
            WPQ_Prompter::Information(this, "Select a sound file for every sound that is switched on.");
            return;
        }
    }
    int i = 0;
    // Row i belongs to the i-th sound. Rows in another order would give sounds the files of other
    // events.
    for (auto* item = m_sounds->GetHead(); item && i < m_list->topLevelItemCount(); item = item->GetNext(), ++i) {
        QTreeWidgetItem* row = m_list->topLevelItem(i);
        ZRK_Sound* sound = item->GetValue();
        QByteArray path = row->data(kColumnFile, kSoundFileRole).toString().toUtf8();
        sound->SetFileName(path.constData());
        sound->SetEnabled(row->checkState(kColumnEvent) == Qt::Checked ? 1 : 0);
    }
    QDialog::accept();
}
