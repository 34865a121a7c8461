#pragma once
// The files a search found: the result list (name, folder, size, time of
// modification, owner), the categories of the results by a chosen mode
// with their share, and the actions on the chosen results (open the file or
// its folder, its properties, copy the rows).
//
// Built as (main window, configuration, user configuration, options, search
// report, custom rule set); UpdateDialog fills it and returns 0 when there
// is nothing to show. Nothing is owned; the report must stay unchanged
// while the dialog is open. GUI thread only.
#include <QDialog>

#include <cstdint>
#include <memory>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_MainWindow;
class ZRK_ConfigObj;
class ZRK_SearchReport;
class ZRK_SearchRuleSet;
class ZRK_StatusLabel;

class ZRK_SearchResultsDlg : public QDialog
{
    Q_OBJECT

  public:
    ZRK_SearchResultsDlg(WPQ_MainWindow* window, WPQ_Config* config, WPQ_ConfigUser* userConfig, ZRK_ConfigObj* options,
                         ZRK_SearchReport* report, ZRK_SearchRuleSet* customRules);
    ~ZRK_SearchResultsDlg() override;

    int UpdateDialog();
    // Sorts the results into the categories of mode; 1.
    int UpdateCategories(uint32_t mode);
    // The full paths of the selected results.
    QStringList GetSelectedPaths() const;
    // The selected rows as tab-separated lines (name, folder, bytes, time, owner).
    QString GetSelectedText() const;

    QTreeWidget* GetResults() const { return m_results; }
    QTreeWidget* GetCategories() const { return m_categories; }
    QComboBox* GetModeBox() const { return m_mode; }

  private:
    void ContextMenu(const QPoint& position);
    void OpenSelected(int folder);
    void ShowProperties();

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_ConfigObj* m_options;
    ZRK_SearchReport* m_report;
    ZRK_SearchRuleSet* m_customRules;
    ZRK_StatusLabel* m_status;
    QComboBox* m_mode;
    QTreeWidget* m_categories;
    QTreeWidget* m_results;
};
