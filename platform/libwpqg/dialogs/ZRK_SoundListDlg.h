#pragma once
// The notification sounds: one row per event with a box that switches its
// sound on, the event and the sound file; a file is chosen, played to try it
// or cleared. The list given is changed only when the dialog is accepted
// (callers hand in a copy and take its contents then). A sound switched on
// needs a file: OK is refused otherwise. GUI thread only.
#include <QDialog>

#include <functional>
#include <string>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ZRK_SoundList;

class ZRK_SoundListDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_SoundListDlg(QWidget* parent, ZRK_SoundList* sounds);

    // Fills the rows from the list; 1.
    int UpdateSoundsView();
    QTreeWidget* GetList() const { return m_list; }
    QPushButton* GetButton(const QString& text) const;

    // Plays a file (tests replace the player); the previous player.
    using Player = std::function<int(const char* file)>;
    static Player SetPlayer(Player player);

    void accept() override;

  private:
    void Browse();
    void Play();
    void Clear();
    void SelectionChanged();
    QTreeWidgetItem* Current() const;

    ZRK_SoundList* m_sounds;
    QTreeWidget* m_list;
    QPushButton* m_browse;
    QPushButton* m_play;
    QPushButton* m_clear;
};
