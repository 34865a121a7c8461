#pragma once
// A disk-space analysis as the report writers show it: the directories of
// the exported part of the tree as nested group rows ("Directory"), under
// each one a "Files" row with the files directly in it, which the writers
// list; the owners of the exported files.
//
// levels 0 lists every level of directories; perLevel 0 lists every
// sub-directory and every file of a directory, else at most that many of
// each (the first in the tree's order: the largest by default).
//
// The model borrows the report, which must not change while a writer uses it.
#include "writers/WPQ_ReportModel.h"

#include <string>
#include <unordered_map>

class ZRK_SizeReport;
class ZRK_SizeTree;

class WPQ_SizeReportModel : public WPQ_ReportModel
{
  public:
    // exportTree null or the root: the whole analysis; else that directory.
    WPQ_SizeReportModel(ZRK_SizeReport* report, ZRK_SizeTree* exportTree, uint32_t levels, uint32_t perLevel);

    int HasFiles(const WPQ_ReportRow& row) const override { return row.node && !row.isGroup && row.files; }
    int ForEachFile(const WPQ_ReportRow& row, const FileFn& fn) const override;

    static const WPQ_ReportTexts kTexts;

  private:
    void BuildInfo(ZRK_SizeReport* report, ZRK_SizeTree* exportTree);
    void AddDirectory(ZRK_SizeTree* node, const char* name, uint32_t depth, const std::string& path);
    void AddOwners(ZRK_SizeTree* top);
    const char* OwnerOf(uint32_t uid) const;

    uint32_t m_perLevel;
    mutable std::unordered_map<uint32_t, std::string> m_owners; // uid to name
};
