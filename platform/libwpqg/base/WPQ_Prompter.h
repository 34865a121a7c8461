#pragma once
// The one way every message box and modal question of the GUI programs is
// asked. The boxes are titled as the programs' conventions say: "Message"
// for information, "Warning" for warnings, "Error" for failures.
//
// Tests install an answerer: it receives each prompt instead of the user and
// returns the button pressed (a QMessageBox::StandardButton); nothing is
// shown while it is installed. GUI thread only.
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

// What a file chooser asks for. Program is a file to run: the chooser shows
// folders and the files with an execute bit (the filter names them only).
// OpenFiles is several files to open (ChoosePaths).
enum class WPQ_PathKind { Directory, OpenFile, SaveFile, Program, OpenFiles };

struct WPQ_PathPrompt {
    WPQ_PathKind kind;
    QString title;
    QString start;  // the folder (or file) it opens at
    QString filter; // "ZIP Files (*.zip)", may be empty
};

struct WPQ_Prompt {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

class WPQ_Prompter
{
  public:
    using Answerer = std::function<QMessageBox::StandardButton(const WPQ_Prompt&)>;

    // Shows the box modally over parent and returns the button pressed
    // (Escape or closing the window gives the box's escape button).
    static QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                           const QString& text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // "Message" with OK.
    static void Information(QWidget* parent, const QString& text);
    // "Warning" with OK.
    static void Warning(QWidget* parent, const QString& text);
    // "Error" with OK.
    static void Critical(QWidget* parent, const QString& text);
    // A question with Yes and No; true only for Yes.
    static bool Question(QWidget* parent, const QString& title, const QString& text);

    // Replaces the user for tests; an empty answerer shows boxes again.
    // Returns the previous answerer.
    static Answerer SetAnswerer(Answerer answerer);

    // The desktop's file chooser: a folder, a file to open or a file to
    // write; an empty text when the user cancelled. A file to write named
    // without a suffix gets that of the kind of file chosen (the filter's
    // first pattern: "chart1" in "PNG Pictures (*.png)" is "chart1.png").
    using PathAnswerer = std::function<QString(const WPQ_PathPrompt&)>;
    static QString ChoosePath(QWidget* parent, WPQ_PathKind kind, const QString& title, const QString& start,
                              const QString& filter = QString());
    // Several files to open, in the order the chooser gives them; empty when
    // cancelled. A test's answerer gets kind OpenFiles and answers one file
    // per line.
    static QStringList ChoosePaths(QWidget* parent, const QString& title, const QString& start,
                                   const QString& filter = QString());
    // Replaces the chooser for tests, as SetAnswerer does the boxes.
    static PathAnswerer SetPathAnswerer(PathAnswerer answerer);
    // The chooser of several files to open (kind OpenFile); an empty list
    // when the user cancelled.
    using FilesAnswerer = std::function<QStringList(const WPQ_PathPrompt&)>;
    static QStringList ChooseFiles(QWidget* parent, const QString& title, const QString& start,
                                   const QString& filter = QString());
    static FilesAnswerer SetFilesAnswerer(FilesAnswerer answerer);

    // The suffix of a filter's first pattern ("png" of "PNG Pictures
    // (*.png)"), empty for none ("All Files (*)").
    static QString DefaultSuffix(const QString& filter);
    // path with the filter's suffix when its file name has none.
    static QString WithDefaultSuffix(const QString& path, const QString& filter);

  private:
    static QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& start, const QString& filter);
};
