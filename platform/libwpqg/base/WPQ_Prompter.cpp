/*
 * Puts message boxes and file choosers before the user, or hands the same request to a callback
 * when one is installed. Three separate callbacks make that choice: one for the boxes, one for
 * ChoosePath and ChoosePaths, one for ChooseFiles. They are shared by the whole process without a
 * lock and stay until the matching setter replaces them, so code that installs one for a while has
 * to put back what the setter returned. Names of files to write also pass through the suffix
 * rules, which read the suffix out of the filter text.
 */
#include "base/WPQ_Prompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace
{

// Built on first use and returned by reference, so Ask reads the same object that SetAnswerer
// replaces. While it is empty, real boxes are shown.
WPQ_Prompter::Answerer& CurrentAnswerer()
{
    static WPQ_Prompter::Answerer answerer;
    return answerer;
}

WPQ_Prompter::PathAnswerer& CurrentPathAnswerer()
{
    static WPQ_Prompter::PathAnswerer answerer;
    return answerer;
}

// Keeps folders (to walk through) and the files a user may run: regular
// files with an execute bit for this user.
class ProgramFilter : public QSortFilterProxyModel
{
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // The row and parent belong to the source model, not to the proxy, so they can be looked
        // up in it directly. With another kind of source there is no file information to judge by,
        // and the row stays visible.
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files) return true;
        QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || (info.isFile() && info.isExecutable());
    }
};

QString ChooseProgram(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    // A proxy model needs Qt's own dialog (a desktop's dialog takes none).
    QFileDialog dialog(parent, title, start, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The dialog is the filter's parent and deletes it when this function returns.
    dialog.setProxyModel(new ProgramFilter(&dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
}

} // namespace

QMessageBox::StandardButton WPQ_Prompter::Ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    // Neither the parent nor the default button reaches the answerer, so a test cannot see which
    // button Return would press.
    if (CurrentAnswerer()) return CurrentAnswerer()(WPQ_Prompt{icon, title, text, buttons});
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void WPQ_Prompter::Information(QWidget* parent, const QString& text)
{
    Ask(parent, QMessageBox::Information, "Message", text, QMessageBox::Ok);
}

void WPQ_Prompter::Warning(QWidget* parent, const QString& text)
{
    Ask(parent, QMessageBox::Warning, "Warning", text, QMessageBox::Ok);
}

void WPQ_Prompter::Critical(QWidget* parent, const QString& text)
{
    Ask(parent, QMessageBox::Critical, "Error", text, QMessageBox::Ok);
}

bool WPQ_Prompter::Question(QWidget* parent, const QString& title, const QString& text)
{
    // No is the default, so a hasty Return does not agree to anything.
    return Ask(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

WPQ_Prompter::Answerer WPQ_Prompter::SetAnswerer(Answerer answerer)
{
    // The old callback is moved out before its place is overwritten; passing the result to
    // SetAnswerer again restores the earlier state, even an empty one.
    Answerer previous = std::move(CurrentAnswerer());
    CurrentAnswerer() = std::move(answerer);
    return previous;
}

QString WPQ_Prompter::DefaultSuffix(const QString& filter)
{
    // Finds the first pattern with a plain suffix anywhere in the filter: "Pictures (*.png *.jpg)"
    // gives "png", "Archives (*.tar.gz)" gives only "tar", and "*.*" gives nothing.
    static const QRegularExpression first(R"(\*\.([A-Za-z0-9_]+)\b)");
    const QRegularExpressionMatch found = first.match(filter);
    return found.hasMatch() ? found.captured(1) : QString();
}

QString WPQ_Prompter::WithDefaultSuffix(const QString& path, const QString& filter)
{
    const QString suffix = DefaultSuffix(filter);
    // Any suffix counts, not just the filter's: with "*.png", "chart.jpg" stays as it is, and so
    // does "v1.2", whose suffix is "2".
    if (path.isEmpty() || suffix.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
    return path + "." + suffix;
}

QString WPQ_Prompter::ChooseSaveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix of the kind of file chosen, for a name typed without one.
    dialog.setDefaultSuffix(DefaultSuffix(filter));
    // Follows the user to another kind of file while the dialog is open. The captured reference
    // stays valid because the connection ends with the dialog.
    QObject::connect(&dialog, &QFileDialog::filterSelected,
                     [&dialog](const QString& chosen) { dialog.setDefaultSuffix(DefaultSuffix(chosen)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    // A name still without a suffix gets one from the kind selected at the end, which need not be
    // the filter's first.
    return WithDefaultSuffix(dialog.selectedFiles().first(), dialog.selectedNameFilter());
}

QString WPQ_Prompter::ChoosePath(QWidget* parent, WPQ_PathKind kind, const QString& title, const QString& start,
                                 const QString& filter)
{
    // What a test answers is what a user types: a file to write gets the
    // suffix the chooser would give it.
    if (CurrentPathAnswerer()) {
        // No kind is selected here, so the suffix comes from the first usable pattern of the whole
        // filter.
        const QString answer = CurrentPathAnswerer()(WPQ_PathPrompt{kind, title, start, filter});
        return kind == WPQ_PathKind::SaveFile ? WithDefaultSuffix(answer, filter) : answer;
    }
    switch (kind) {
    case WPQ_PathKind::Directory: return QFileDialog::getExistingDirectory(parent, title, start);
    case WPQ_PathKind::OpenFile: return QFileDialog::getOpenFileName(parent, title, start, filter);
    case WPQ_PathKind::SaveFile: return ChooseSaveFile(parent, title, start, filter);
    case WPQ_PathKind::Program: return ChooseProgram(parent, title, start, filter);
    // One path per line, the form ChoosePaths splits again; a cancelled choice joins to an empty
    // text.
    case WPQ_PathKind::OpenFiles: return ChoosePaths(parent, title, start, filter).join('\n');
    }
    return QString();
}

QStringList WPQ_Prompter::ChoosePaths(QWidget* parent, const QString& title, const QString& start,
                                      const QString& filter)
{
    if (CurrentPathAnswerer()) {
        const QString answer = CurrentPathAnswerer()(WPQ_PathPrompt{WPQ_PathKind::OpenFiles, title, start, filter});
        // Skipping empty parts turns an empty answer into an empty list, the same as a cancel,
        // instead of a list holding one empty path.
        return answer.split('\n', Qt::SkipEmptyParts);
    }
    return QFileDialog::getOpenFileNames(parent, title, start, filter);
}

WPQ_Prompter::PathAnswerer WPQ_Prompter::SetPathAnswerer(PathAnswerer answerer)
{
    PathAnswerer previous = std::move(CurrentPathAnswerer());
    CurrentPathAnswerer() = std::move(answerer);
    return previous;
}

namespace
{

WPQ_Prompter::FilesAnswerer& CurrentFilesAnswerer()
{
    static WPQ_Prompter::FilesAnswerer answerer;
    return answerer;
}

} // namespace

QStringList WPQ_Prompter::ChooseFiles(QWidget* parent, const QString& title, const QString& start,
                                      const QString& filter)
{
    // Only its own callback is asked: one set by SetPathAnswerer does not keep this chooser from
    // opening.
    if (CurrentFilesAnswerer())
        return CurrentFilesAnswerer()(WPQ_PathPrompt{WPQ_PathKind::OpenFile, title, start, filter});
    return QFileDialog::getOpenFileNames(parent, title, start, filter);
}

WPQ_Prompter::FilesAnswerer WPQ_Prompter::SetFilesAnswerer(FilesAnswerer answerer)
{
    FilesAnswerer previous = std::move(CurrentFilesAnswerer());
    CurrentFilesAnswerer() = std::move(answerer);
    return previous;
}
