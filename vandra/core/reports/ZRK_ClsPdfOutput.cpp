/*
 * Writes a PDF in three chained steps, reserve, save and commit, where the first failure stops the
 * rest.
 */
#include "reports/ZRK_ClsPdfOutput.h"

#include "writers/WPQ_ReportOutput.h"
#include "writers/ZRK_PdfDocument.h"

int ZRK_SavePdfReport(ZRK_PdfDocument* document, const char* file)
{
    if (!document || !file || !*file) return 0;
    WPQ_ReportOutput out;
    uint32_t err = 0;
    return out.Reserve(file, &err) && document->Save(out.GetTempPath(), &err) && out.Commit(&err);
}
