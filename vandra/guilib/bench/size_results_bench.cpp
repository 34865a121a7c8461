// The disk-space analysis results dialog on a large analysis.
//
// usage: size_results_bench TREE [TREE...]
//   For each tree (scripts/gen-tree.py; scripts/bench-size-results.sh makes
//   them): runs ZRK_SizeManager over it as the GUI programs do (default
//   settings), then builds ZRK_SizeResultsDlg over the finished analysis and
//   measures, offscreen:
//   - the time from the end of the analysis to the filled, painted list of
//     the first level (construction, UpdateDialog, show, the first paint);
//   - the memory the dialog adds (resident set after it is shown minus
//     after the analysis), beside the analysis' own (after minus before);
//   - a step down into the largest folder of that level and back up.
//   For comparison, in the same run: the design's list (a tree widget with
//   an item and a share-bar picture per entry) filled with the same level.
// Prints the machine's core count and load average first. Qt's one-time
// start (fonts, styles) is paid by a small dialog before anything is
// measured, as in a running program.
#include "size/ZRK_SizeManager.h"
#include "space/WPQ_SizeLevelModel.h"
#include "space/ZRK_SizeResultsDlg.h"
#include "space/ZRK_SizeView.h"
#include "widgets/WPQ_PercentBar.h"

#include <QApplication>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Resident set size in MB.
double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void Paint(QWidget* widget)
{
    widget->show();
    QCoreApplication::processEvents();
    widget->repaint();
    QCoreApplication::processEvents();
}

// The design's list: an item and a bar picture per entry of the level.
void DesignList(ZRK_SizeTree* node, double* seconds, double* addedMb)
{
    const double before = ResidentMb(), t0 = Now();
    QTreeWidget list;
    list.setColumnCount(5);
    list.setUniformRowHeights(true);
    QList<QTreeWidgetItem*> rows;
    const double total = double(node->GetTotalSpace());
    for (tagZRK_SIZE_LIST_ITEM* e = node->GetItemList()->first; e; e = e->next) {
        auto* row = new QTreeWidgetItem(1000 + (e->subtree ? 0 : 1));
        row->setText(1, QString::fromUtf8(e->name));
        row->setText(2, QString::number(ZRK_SizeTree::GetEntryFiles(e)));
        row->setText(3, QString::number(e->size));
        row->setData(4, Qt::DecorationRole, WPQ_PercentBar(total ? e->size * 100.0 / total : 0, 100, &list));
        rows.append(row);
    }
    list.addTopLevelItems(rows);
    list.resize(640, 320);
    Paint(&list);
    *seconds = Now() - t0;
    *addedMb = ResidentMb() - before;
}

int Measure(const char* tree)
{
    const double beforeAnalysis = ResidentMb();
    ZRK_SizeCommand command;
    command.AddInputDir(tree);
    ZRK_SizeManager manager(nullptr, nullptr, nullptr);
    const double a0 = Now();
    if (!manager.Init(&command) || !manager.StartProcess()) {
        fprintf(stderr, "size_results_bench: cannot analyse %s\n", tree);
        return 1;
    }
    while (manager.GetProcessStatus() == ZRK_STATUS_RUNNING)
        usleep(1000);
    manager.StopProcess(0);
    const double analysis = Now() - a0;
    const double afterAnalysis = ResidentMb();

    const double t0 = Now();
    double shown = 0, level = 0, stepDown = 0, stepUp = 0, dialogMb = 0;
    uint32_t rows = 0;
    {
        ZRK_SizeResultsDlg dialog(nullptr, nullptr, nullptr, nullptr, &manager, "Analysis Results");
        dialog.UpdateDialog();
        Paint(&dialog);
        shown = Now() - t0;
        dialogMb = ResidentMb() - afterAnalysis;
        rows = uint32_t(dialog.GetSizeView()->GetModel()->rowCount());
        ZRK_SizeTree* node = dialog.GetShownNode();
        // Down into the largest folder of the level, and back.
        tagZRK_SIZE_LIST_ITEM* largest = nullptr;
        for (tagZRK_SIZE_LIST_ITEM* e = node->GetItemList()->first; e; e = e->next)
            if (e->subtree && (!largest || e->size > largest->size)) largest = e;
        if (largest) {
            double s0 = Now();
            dialog.OpenDirectory(largest->name);
            Paint(&dialog);
            stepDown = Now() - s0;
            s0 = Now();
            dialog.GetButton("Up")->click();
            Paint(&dialog);
            stepUp = Now() - s0;
        }
        level = double(node->GetItemList()->count);
        dialog.hide();
    }
    double designSeconds = 0, designMb = 0;
    ZRK_SizeTree* first = manager.GetSizeTree();
    while (first->GetItemList()->count == 1 && first->GetItemList()->first->subtree)
        first = first->GetItemList()->first->subtree;
    DesignList(first, &designSeconds, &designMb);

    printf("%s\n  analysis: %.3f s, %u files, %u folders, memory %.1f MB\n", tree, analysis,
           manager.GetSizeTree()->GetTotalFiles(), manager.GetSizeReport()->GetTotalDirs(),
           afterAnalysis - beforeAnalysis);
    printf("  vandra dialog: end of analysis to filled list %.3f s (first level %u rows of %.0f entries), "
           "memory added %.1f MB\n",
           shown, rows, level, dialogMb);
    if (stepDown > 0) printf("  into the largest folder of that level %.3f s, back up %.3f s\n", stepDown, stepUp);
    printf("  design's list (an item and a picture per entry, same level): %.3f s, memory added %.1f MB\n",
           designSeconds, designMb);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: size_results_bench TREE [TREE...]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    printf("cores=%u load=%s\n", std::thread::hardware_concurrency(), LoadAverage().c_str());
    {
        // Qt's one-time start, as a running program has paid it already.
        QTreeView warm;
        warm.resize(200, 100);
        Paint(&warm);
    }
    int status = 0;
    for (int i = 1; i < argc; ++i)
        status |= Measure(argv[i]);
    printf("load after: %s\n", LoadAverage().c_str());
    return status;
}
