#pragma once
// The "General" page of the options dialog: the report options of a
// classification command (default report title, how many levels and items
// per level the report keeps, sort order, how disk space is counted, user
// names). A stored number outside a field's range shows clamped to it and is
// written back clamped.
//
// Deviations from the design, where it was wrong:
// - A sort or counting mode the lists do not offer shows no entry and is
//   kept as it was; the design writes the list's index, which is then -1,
//   and would store 0xFFFFFFFF, a mode no report knows.
// - The title field takes what the command's 260-byte title holds (259
//   bytes of UTF-8), refusing more as it is typed, where the design takes
//   260 characters and cuts the title to fit when it is stored: the title
//   kept is the one the user sees.
// GUI thread only.
#include "options/ZRK_ClsCommandTab.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;
class WPQ_Config;
class WPQ_ConfigUser;

class ZRK_ClsCommandTabO : public ZRK_ClsCommandTab
{
    Q_OBJECT

  public:
    ZRK_ClsCommandTabO(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig);

    int FillTab(ZRK_ClsCommand* command) override;
    int UpdateCommand(ZRK_ClsCommand* command) override;

    QLineEdit* GetTitleField() const { return m_title; }
    QSpinBox* GetLevelsField() const { return m_levels; }
    QSpinBox* GetItemsField() const { return m_items; }
    QComboBox* GetSortList() const { return m_sort; }
    QComboBox* GetSpaceList() const { return m_space; }
    QCheckBox* GetUsersBox() const { return m_users; }

  private:
    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    QGridLayout* m_grid;
    QLineEdit* m_title;
    QSpinBox* m_levels;
    QSpinBox* m_items;
    QComboBox* m_sort;
    QComboBox* m_space;
    QCheckBox* m_users;
};
