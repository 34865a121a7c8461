#pragma once
// The "Exclude" page of the options dialog: the folders a classification
// leaves out, one row each, added, edited (double click) and deleted here
// and written whole into the command's exclude object (one text field per
// folder, named by its path, with an empty value, in row order). A folder
// is listed once (names compared exactly); a duplicate is refused with a
// message. Folders are typed, or chosen with the desktop's chooser when the
// command runs on this computer (not for a server's product
// configuration). GUI thread only.
#include "options/ZRK_ClsCommandTab.h"

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class WPQ_Config;

class ZRK_ClsCommandTabE : public ZRK_ClsCommandTab
{
    Q_OBJECT

  public:
    ZRK_ClsCommandTabE(QWidget* parent, WPQ_Config* config);

    int FillTab(ZRK_ClsCommand* command) override;
    int UpdateCommand(ZRK_ClsCommand* command) override;

    QTreeWidget* GetTree() const { return m_tree; }
    QToolButton* GetAddButton() const { return m_add; }
    QToolButton* GetDeleteButton() const { return m_delete; }
    int GetLocalFlag() const { return m_localFlag; }

  protected slots:
    void ExcludeDirClicked(QTreeWidgetItem*, int);
    void AddExcludeDir();
    void DeleteExcludeDir();

  protected:
    // Adds a row for path (UTF-8); 0 for a null or empty path.
    int AddExcludeItem(const char* path);
    // 1 when a row holds exactly path.
    int IsExcludeDirExists(const char* path) const;

  private:
    // Runs the folder entry titled title, filled with text; the typed folder
    // in value. 1 when a folder was given.
    int AskFolder(const char* title, const QString& text, QByteArray* value);

    QTreeWidget* m_tree;
    QToolButton* m_add;
    QToolButton* m_delete;
    int m_localFlag;
};
