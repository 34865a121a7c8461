#pragma once
// The choice of several folders and files at once: the file system as a
// tree (from a place: the user's folder, the whole computer, a disk), with
// several rows selectable; GetSelectedInputs gives them as inputs (name the
// path, value 0 a folder, 1 a file). OK is refused while nothing is
// selected. Its text and icon are the caller's. GUI thread only.
#include "ZRK_List.h"

#include <QDialog>

#include <cstdint>

class QComboBox;
class QCheckBox;
class QFileSystemModel;
class QTreeView;
class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_FileNavigatorDlg : public QDialog
{
    Q_OBJECT

  public:
    // icon is a resource (":/images/select_16px.png" or a bare name).
    ZRK_FileNavigatorDlg(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig, const char* title,
                         const char* buttonText, const char* icon);

    // Shows the places and opens the user's folder; 1.
    int FillDialog();
    // Appends the selected rows to list; 0 when none is selected.
    int GetSelectedInputs(ZRK_List<uint32_t>* list) const;
    // Selects path (added to the selection); 0 when it does not exist.
    int SelectPath(const QString& path);

    QTreeView* GetView() const { return m_view; }
    QComboBox* GetPlaces() const { return m_places; }

    void accept() override;

  private:
    void PlaceChanged();

    QComboBox* m_places;
    QCheckBox* m_hidden;
    QFileSystemModel* m_model;
    QTreeView* m_view;
};
