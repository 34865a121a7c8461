/*
 * Wraps a category table in a report model and passes it to the shared report export, turning a
 * failure into a stored reason and an error report.
 */
#include "writers/ZRK_CatExporter.h"

#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "writers/WPQ_CategoryReportModel.h"
#include "writers/WPQ_ReportExport.h"

ZRK_CatExporter::ZRK_CatExporter(WPQ_Config* config, WPQ_ConfigUser* userConfig, uint32_t sortMode, uint32_t compress,
                                 uint32_t totalFiles, uint64_t totalSpace)
    : m_config(config), m_userConfig(userConfig), m_sortMode(sortMode), m_compress(compress), m_totalFiles(totalFiles),
      m_totalSpace(totalSpace)
{
}

// The mode description is kept as a pointer, so its text has to live until this returns.
int ZRK_CatExporter::ExportCategories(ZRK_NameHashTable<tagZRK_CLS_CATEGORY*>* categories, const char* title,
                                      uint32_t format, const char* path)
{
    m_failureReason[0] = '\0';
    // Export sets the code only if it is called. When the model isn't valid the call is skipped
    // and this value stands.
    uint32_t err = ZRK_ERR_NO_MEMORY;
    WPQ_CategoryReportModel model(categories, title, m_modeDescription, m_totalFiles, m_totalSpace, m_sortMode);
    if (model.IsValid() && WPQ_ReportExport::Export(model, format, path, int(m_compress), nullptr, &err)) return 1;
    ZRK_StrnCpy(m_failureReason, ZRK_GetErrorDescr(err), sizeof m_failureReason);
    ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR,
                                              "ZRK_CatExporter: cannot write categories - %s (ERR:%lu) %s",
                                              path ? path : "", (unsigned long)err, m_failureReason);
    return 0;
}
