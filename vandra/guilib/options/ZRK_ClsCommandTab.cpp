/*
 * Gives the option pages one shared way to fill a path field from a chooser: find a start folder,
 * ask, normalize, check the length, and write the field last.
 */
#include "options/ZRK_ClsCommandTab.h"

#include "ZRK_FileSys.h"
#include "ZRK_String.h"
#include "base/WPQ_DialogKit.h"

#include <QLineEdit>

ZRK_ClsCommandTab::ZRK_ClsCommandTab(QWidget* parent) : QWidget(parent) {}

int ZRK_ClsCommandTab::ChoosePathInto(QLineEdit* field, WPQ_PathKind kind, const char* title, const char* filter)
{
    char start[ZRK_PATH_SIZE] = {};
    if (!ZRK_GetUserDir(start, sizeof start)) ZRK_GetSystemDisk(start, sizeof start);
    QString chosen = WPQ_Prompter::ChoosePath(this, kind, title, QString::fromUtf8(start),
                                              filter ? QString::fromUtf8(filter) : QString());
    if (chosen.isEmpty()) return 0;
    // A chosen folder is made absolute; a program path is taken as it came.
    char normal[ZRK_PATH_SIZE] = {};
    QByteArray bytes = chosen.toUtf8();
    // The first test fills normal before the second reads it, and both come before setText, so a
    // path that is too long leaves the old text in place.
    if (!ZRK_NormalizePath(bytes.constData(), normal, sizeof normal, kind == WPQ_PathKind::Directory ? 1 : 0) ||
        WPQ_DialogKit::IsRefused(field, QString::fromUtf8(normal))) {
        WPQ_Prompter::Information(this, "The chosen path is too long for this field.");
        return 0;
    }
    field->setText(QString::fromUtf8(normal));
    return 1;
}
