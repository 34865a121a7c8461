#pragma once
// The advanced settings of a walk (the user configuration's options of the
// same names); the defaults are those of a configuration that lacks them.
//  - scanHidden ("ScanHiddenFiles"): 0 leaves out names that begin with a dot
//    (files, and folders with everything in them).
//  - stayOnFileSystem ("StayOnFileSystem"): 1 does not enter a folder on
//    another file system than its input's (a mount point below it); it counts
//    as excluded.
//  - followLinks ("FollowSymbolicLinks"): 1 walks a symbolic link to a folder
//    as a folder (named by the link's path); a folder that is one of its own
//    ancestors (same device and inode) is reported as a link loop and not
//    walked again. With 0 a link is one entry, never descended.
//  - hardLinksOnce ("CountHardLinksOnce"): 1 hands a file with several hard
//    links to the sink once per walk (the first name the workers reach);
//    its other names are left out of the batches and the totals.
struct WPQ_WalkOptions {
    int scanHidden = 1;
    int stayOnFileSystem = 0;
    int followLinks = 0;
    int hardLinksOnce = 1;
};
