#pragma once
// A path entry with a "Browse ..." button that opens the desktop's chooser
// (through WPQ_Prompter, so tests can answer it) at the typed path, else in
// the user's folder. GUI thread only.
#include "base/WPQ_Prompter.h"

#include <QWidget>

class QLineEdit;
class QToolButton;

class WPQ_PathEdit : public QWidget
{
    Q_OBJECT

  public:
    WPQ_PathEdit(QWidget* parent, WPQ_PathKind kind, const QString& chooserTitle, const QString& filter = QString());

    QString GetPath() const;
    void SetPath(const QString& path);
    QLineEdit* GetEntry() const { return m_entry; }
    QToolButton* GetBrowseButton() const { return m_browse; }

  signals:
    void PathChanged(const QString& path);

  private:
    void Browse();

    WPQ_PathKind m_kind;
    QString m_title;
    QString m_filter;
    QLineEdit* m_entry;
    QToolButton* m_browse;
};
