#pragma once
// A category table (of a classifier) as the report writers show it: one
// row per category with its files, bytes and share of the given totals, in
// the order of a sorting mode of ZRK_SortCategories; no files, no owners.
//
// The model copies what it shows; the table may change afterwards.
#include "ZRK_NameHashTable.h"
#include "writers/WPQ_ReportModel.h"

struct tagZRK_CLS_CATEGORY;

class WPQ_CategoryReportModel : public WPQ_ReportModel
{
  public:
    // title heads the report; modeDescription (may be null) says what the
    // categories sort by. The totals are those the shares are taken of (the
    // classifier's; 0: the sum of the categories). sortMode: 0 space
    // descending, 1 files descending, 2 space ascending, 3 files ascending,
    // any other the order of the table's hash. 0 in IsValid when memory ran out.
    WPQ_CategoryReportModel(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories, const char* title,
                            const char* modeDescription, uint32_t totalFiles, uint64_t totalSpace, uint32_t sortMode);

    int IsValid() const { return m_valid; }
    int HasFiles(const WPQ_ReportRow&) const override { return 0; }

    static const WPQ_ReportTexts kTexts;

  private:
    std::vector<std::string> m_names; // the rows' names point here
    int m_valid = 1;
};
