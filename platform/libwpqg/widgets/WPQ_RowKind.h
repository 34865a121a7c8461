#pragma once
// The kinds of the rows of the results views, declared once, with the item
// type numbers of the design's rows (a model hands its kind out under its
// type role as that number).
//
// The classification results (the results tree of both programs, the
// desktop's live rows) show groups, classes and files; a disk-space analysis
// shows folders and files. The analysis' design numbers its file rows 1001,
// as the results number their classes: each family is an enum of its own,
// so a row of one is never read as a row of the other.
enum class WPQ_ClsRowKind : int {
    None = 0, // no row there
    Group = 1000,
    Class = 1001,
    File = 1002,
};

enum class WPQ_SizeRowKind : int {
    None = 0,
    Folder = 1000,
    File = 1001,
};
