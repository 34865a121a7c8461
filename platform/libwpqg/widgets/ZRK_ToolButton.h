#pragma once
// The buttons of the dialogs' button rows: 24 pixels high, the text beside a
// 16 x 16 icon, a minimum width (60 as a rule). GUI thread only.
#include <QToolButton>

class ZRK_ToolButton : public QToolButton
{
    Q_OBJECT

  public:
    // icon is a resource name ("play_16px.png") or null for a text button.
    explicit ZRK_ToolButton(QWidget* parent = nullptr, const QString& text = QString(), const char* icon = nullptr,
                            int minimumWidth = 60);
};
