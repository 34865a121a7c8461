#pragma once
// About a connected server: its product name, type and version beside this
// program's version. Closed with its one button. GUI thread only.
#include <QDialog>

#include <cstdint>

class ZRK_ClientAboutDlg : public QDialog
{
    Q_OBJECT

  public:
    // icon is a resource (":/images/vandrag_64px.png" or a bare name);
    // productName and version as the server told them (may be null).
    ZRK_ClientAboutDlg(QWidget* parent, const char* icon, uint32_t productType, const char* productName,
                       const char* version);
};
