#pragma once
// A dialog whose OK is refused while its check gives a reason: the editors
// of one record (a monitor's action, a network share, a server account) set
// check to a function that reads their fields and answers an empty text
// when they may be taken, else the sentence the user is shown before the
// dialog stays open. No check: OK is taken at once. GUI thread only.
#include <QDialog>
#include <QString>

#include <functional>

class WPQ_CheckedDialog : public QDialog
{
  public:
    explicit WPQ_CheckedDialog(QWidget* parent) : QDialog(parent) {}

    std::function<QString()> check;

    void accept() override;
};
