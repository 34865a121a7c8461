/*
 * Makes the two fixed descriptions from which a results pane takes its texts, icons, widths and
 * switches. Client() and Desktop() each fill one function-local static on their first call and
 * return a reference to it, so a pane can keep the reference instead of a copy. Both get their
 * list of modes from Modes, which is told only the two points where the lists differ.
 */
#include "results/WPQ_ResultsProgram.h"

namespace
{

// The entries both programs share, the extension's icon and the order of
// attributes and top directory apart.
std::vector<WPQ_CategorizeEntry> Modes(const char* extensionIcon, bool attributesFirst)
{
    // The position in the list is not the mode: "Categorize By Creation Year" stands at index 8
    // but has mode 17, so a chosen row is turned into a mode through its entry. The entries keep
    // the pointer given, so extensionIcon must outlive them, as a string literal does.
    std::vector<WPQ_CategorizeEntry> modes = {
        {"Categorize By Extension", extensionIcon, 0},
        {"Categorize By File Size", ":/images/size_16px.png", 2},
        {"Categorize By Creation Time", ":/images/time_16px.png", 4},
        {"Categorize By Modification Time", ":/images/time_16px.png", 5},
        {"Categorize By Last Access Time", ":/images/time_16px.png", 6},
        {"Categorize By Creation Date", ":/images/date_16px.png", 7},
        {"Categorize By Modification Date", ":/images/date_16px.png", 8},
        {"Categorize By Last Access Date", ":/images/date_16px.png", 9},
        {"Categorize By Creation Year", ":/images/year_16px.png", 17},
        {"Categorize By Modification Year", ":/images/year_16px.png", 18},
        {"Categorize By Last Access Year", ":/images/year_16px.png", 19},
        {"Categorize By Creation Hour", ":/images/time_16px.png", 21},
        {"Categorize By Modification Hour", ":/images/time_16px.png", 22},
        {"Categorize By Last Access Hour", ":/images/time_16px.png", 23},
    };
    const WPQ_CategorizeEntry top = {"Categorize By Top Directory", ":/images/folder_16px.png", 16};
    const WPQ_CategorizeEntry attributes = {"Categorize By File Attributes", ":/images/attr_16px.png", 15};
    // With attributesFirst, index 14 and 15 hold modes 15 and 16, otherwise 16 and 15; custom
    // rules and user name follow at 16 and 17 in both lists.
    modes.push_back(attributesFirst ? attributes : top);
    modes.push_back(attributesFirst ? top : attributes);
    modes.push_back({"Categorize By Custom Rules", ":/images/profile_16px.png", 13});
    modes.push_back({"Categorize By User Name", ":/images/user_16px.png", 3});
    return modes;
}

} // namespace

const WPQ_ResultsProgram& WPQ_ResultsProgram::Client()
{
    // The language guards this initialisation, so two threads that ask first at the same time get
    // the same object. The initialisers must keep the struct's order, and a field left out becomes
    // zero or null without an error.
    static const WPQ_ResultsProgram client = {
        .modes = Modes(":/images/filter_all_16px.png", false),
        .paneBars = 1,
        .otherModeIcon = ":/images/filter_all_16px.png",
        .applyFiltersIcon = ":/images/filter_all_16px.png",
        .filterByBoxMode = 0,
        .escapeClearsFilter = 1,
        .categoriesKeyboard = 0,
        .noUserNamesText = "This report contains no user names. Open the command 'Options'\n"
                           "dialog and enable processing and display of user names.",
        .noUserNamesWarning = 0,
        .desktopTree = 0,
        .treeNameHeader = "Name",
        .treeWidths = {22, 300, 100, 110, 10},
        .splitterSizes = {400, 20, 180},
        .categoriesStatusWidth = 220,
        .upAtEveryGroup = 0,
        .selectionBeforeForeignReport = 0,
        .analysisKeepsProgress = 1,
        .databaseSaveConnectFailure = "Unable to connect to the specified ODBC data source:\n\n%1",
    };
    return client;
}

const WPQ_ResultsProgram& WPQ_ResultsProgram::Desktop()
{
    // With paneBars 0 the pane makes no tool bar, so the state of Up reaches the program through
    // the UpAvailable signal alone.
    static const WPQ_ResultsProgram desktop = {
        .modes = Modes(":/images/profiles_16px.png", true),
        .paneBars = 0,
        .otherModeIcon = ":/images/profiles_16px.png",
        .applyFiltersIcon = ":/images/profiles_16px.png",
        .filterByBoxMode = 1,
        .escapeClearsFilter = 0,
        .categoriesKeyboard = 1,
        .noUserNamesText = "The option to process and show files user names is currently disabled.\n"
                           "In order to show files user names, open the file classification options\n"
                           "dialog and enable the option to process and show files user names.",
        .noUserNamesWarning = 1,
        .desktopTree = 1,
        .treeNameHeader = "Category",
        .treeWidths = {22, 280, 103, 103, 100},
        .splitterSizes = {400, 20, 175},
        .categoriesStatusWidth = 200,
        .upAtEveryGroup = 1,
        .selectionBeforeForeignReport = 1,
        .analysisKeepsProgress = 0,
        .databaseSaveConnectFailure = nullptr,
    };
    return desktop;
}
