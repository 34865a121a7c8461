#pragma once
// The look every window shares: the selection style of lists and trees, the
// plain tool-button style, the progress-bar styles, and the icons of the
// compiled-in resources (":/images/<name>", each also drawn at twice its
// size for screens with a device pixel ratio of 2).
#include <QIcon>
#include <QPixmap>

#include <cstdint>

class QToolButton;
class QWidget;

namespace WPQ_Style
{

// Selected rows in black on a vertical blue-grey gradient, for QTreeWidget
// lists and for plain QTreeView trees.
extern const char* const kTreeWidgetSelection;
extern const char* const kTreeViewSelection;
// The same band a little wider, for the command list of the client.
extern const char* const kCommandListSelection;
// Small tool buttons where the desktop draws no style of its own
// (ZRK_IsGuiThemed() == 0).
extern const char* const kPlainToolButton;
// The menu-bar corner button that tells of a newer release.
extern const char* const kUpdateButton;
// Progress bars: at rest, and while work runs.
extern const char* const kProgressIdle;
extern const char* const kProgressBusy;

// The icon of a resource name, given either way ("folder_16px.png" or
// ":/images/folder_16px.png"); with its @2x picture.
QIcon Icon(const char* name);
// The resource name of an icon given either way (":/images/play_16px.png" or
// "play_16px.png"): the bare name, a pointer into icon.
const char* BareName(const char* icon);
// The icon of a disk volume by its kind (the volume list's ZRK_VOLUME_*:
// fixed, removable, remote, optical): a resource name.
const char* VolumeIcon(uint32_t kind);
// The picture of a resource name for widget (at its device pixel ratio),
// size x size logical pixels.
QPixmap Pixmap(const char* name, int size, const QWidget* widget = nullptr);

// The least width of a tool button that opens its menu at once, in its
// present style: the menu's arrow is drawn in its bottom right corner, over
// a centred text unless the text has the arrow's room on both sides, over a
// text beside the icon unless it has it on the right. 0 for icons only.
int PopupButtonWidth(const QToolButton* button);

} // namespace WPQ_Style
