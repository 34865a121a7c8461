#pragma once
// What a program passes to its results pane where the two programs' designs
// differ: the "Categorize By" entries in their order with their icons, the
// icon of the extension categories, the icon of "Apply Selected Filters ...",
// which mode a filter is built for, what Escape does in the categories tree,
// the notice of a report without owner names, the results tree's header and
// widths, the first sizes of the splitter, when "Up" may be used, how a file
// action asks about a report of another host or day, and the analysis's
// process dialog. Client() is vandrac's results dialog, Desktop() vandrag's
// main window. Plain data; any thread.
#include <cstdint>
#include <vector>

struct WPQ_CategorizeEntry {
    const char* text;
    const char* icon; // resource name (":/images/...")
    uint32_t mode;    // the classifier mode
};

struct WPQ_ResultsProgram {
    std::vector<WPQ_CategorizeEntry> modes;
    // 1: the pane shows its own tool bar row and status bar (the dialog);
    // 0: the program's main window has them (its status bar takes the
    // pane's StatusChanged texts, its Up action UpAvailable).
    int paneBars;
    // Row icon of the extension mode and of a mode of no icon of its own.
    const char* otherModeIcon;
    const char* applyFiltersIcon;
    // 0: a filter is built for the mode of the last categories run; 1: for
    // the mode chosen in the box.
    int filterByBoxMode;
    // 1: Escape in the categories tree removes an active filter (else it
    // only clears the selection).
    int escapeClearsFilter;
    // 1: other keys move in the categories tree as in any list (else the
    // tree has no keyboard navigation of its own).
    int categoriesKeyboard;
    // "Categorize By User Name" on a report without owner names: the text,
    // in an information box titled "Message" (0) or a warning (1).
    const char* noUserNamesText;
    int noUserNamesWarning;
    // 1: the desktop's results tree: its context menu ("Open File", "Link
    // Categories ...", "Move and Link ...", "Copy To Directory ...", one
    // "Copy To Clipboard" of name, count, bytes and share lines, "View Top
    // Files") and opening a file, its folder or its properties without the
    // question about a report of another host or date. 0: the client's.
    int desktopTree;
    // The results tree's name column header ("Name", "Category") and the
    // widths of its five columns; the first sizes of the splitter of the
    // results tree, the categories bar and the categories tree; the width of
    // the categories bar's status label.
    const char* treeNameHeader;
    int treeWidths[5];
    int splitterSizes[3];
    int categoriesStatusWidth;
    // 1: "Up" may be used whenever a group is open, also the only group of a
    // report that is opened at once. 0: not at that group (going up from it
    // would show that one group alone).
    int upAtEveryGroup;
    // 1 (the desktop): a file action checks the selection before it asks
    // about a report of another host or day, and asks about the host and
    // then about the day, each with Yes and No, remembering no answer. 0
    // (the client): it asks first, once, with "Yes to All", which stops the
    // question for the pane's life.
    int selectionBeforeForeignReport;
    // 1: the analysis's process dialog stays open after a clean run, until
    // the user closes it (the client); 0: it closes by itself.
    int analysisKeepsProgress;
    // The box of a report database that cannot be reached when the report
    // is saved into it: "%1" is the driver's reason. Null: "Unable to connect
    // to the specified ODBC data source." with the reason on a line below
    // when there is one.
    const char* databaseSaveConnectFailure;

    static const WPQ_ResultsProgram& Client();
    static const WPQ_ResultsProgram& Desktop();
};
