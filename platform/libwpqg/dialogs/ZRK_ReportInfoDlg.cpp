/*
 * Shows the fields of a results object as label and value rows. FillDialog hands the object to the
 * base class, which asks LabelOf and ValueOf for the texts of a field; GetText reads the finished
 * rows back for the clipboard.
 */
#include "dialogs/ZRK_ReportInfoDlg.h"

#include "ZRK_Format.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Style.h"
#include "run/WPQ_StatusTable.h"
#include "widgets/ZRK_StatusLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>
#include <cstring>

ZRK_ReportInfoDlg::ZRK_ReportInfoDlg(QWidget* parent, const char* title, int mode)
    : ZRK_InfoDlg(parent, title && *title ? title : "Report Info")
{
    setWindowIcon(WPQ_Style::Icon("report_info_16px.png"));
    SetStatusString(ZRK_StatusLabel::kInfo, "Figures of the report");
    if (mode == 1) {
        // The base class has created the button box, so Copy is added to that one rather than to a
        // second.
        auto* buttons = findChild<QDialogButtonBox*>();
        QPushButton* copy = buttons->addButton("Copy", QDialogButtonBox::ActionRole);
        copy->setIcon(WPQ_Style::Icon("copy_16px.png"));
        connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(GetText()); });
    }
}

int ZRK_ReportInfoDlg::FillDialog(ZRK_ConfigObj* results)
{
    return UpdateInfo(results);
}

// "ProcessedSpace" reads "Processed Space".
QString ZRK_ReportInfoDlg::LabelOf(const char* name) const
{
    QString label;
    for (const char* p = name; p && *p; ++p) {
        // A space goes before a capital that does not follow another capital, so runs of capitals
        // stay together: "TotalCPUTime" becomes "Total CPUTime".
        if (p != name && *p >= 'A' && *p <= 'Z' && !(p[-1] >= 'A' && p[-1] <= 'Z')) label += ' ';
        label += QChar(*p);
    }
    return label;
}

QString ZRK_ReportInfoDlg::ValueOf(const char* name, const char* value) const
{
    if (!value) return QString();
    size_t n = strlen(name);
    char text[260];
    char* end = nullptr;
    unsigned long long number = strtoull(value, &end, 10);
    // True when the number takes up the entire value; "12.5" and an empty value are not whole and
    // are never shown as a size or count.
    bool whole = end && end != value && *end == '\0';
    // The length check keeps the pointer within names shorter than "Space". Sizes are tried first,
    // then run measures, then counts; what fits none is shown as it is.
    if (whole && n >= 5 && strcmp(name + n - 5, "Space") == 0) {
        ZRK_FormatSize(number, text, sizeof text);
        return QString::fromUtf8(text);
    }
    if (WPQ_FormatRunMeasure(name, value, text, sizeof text)) return QString::fromUtf8(text);
    if (whole && (strstr(name, "Files") || strstr(name, "Dirs") || strstr(name, "Errors"))) {
        ZRK_FormatCount(number, text, sizeof text);
        return QString::fromUtf8(text);
    }
    return WPQ_DialogKit::Text(value);
}

QString ZRK_ReportInfoDlg::GetText() const
{
    QString text;
    for (int i = 0; i < GetList()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = GetList()->topLevelItem(i);
        text += row->text(0) + "\t" + row->text(1) + "\n";
    }
    return text;
}
