#pragma once
// What the tests of the reports dialog and the analyses share: generated
// reports (hosts, labels, inputs, days; files owned by users, with sizes and
// time stamps spread over years and hours), their report files, a server
// whose store holds them, and what a hosts or users analysis must count,
// worked out from the samples alone (never through a report view).
#include "ClnTestKit.h"
#include "ReportSamples.h"
#include "ZRK_Format.h"
#include "ZRK_Time.h"
#include "analysis/ZRK_ChartData.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportsDlg.h"
#include "reports/ZRK_ClsReportsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace reportskit
{

// Writes the samples' report files into folder ("<n>.qzr" in order).
inline std::vector<std::string> SaveReports(const std::vector<Sample>& samples, const std::string& folder)
{
    std::vector<std::string> files;
    for (size_t i = 0; i < samples.size(); ++i) {
        ZRK_ClsReport report;
        EXPECT_TRUE(FillReport(report, samples[i]));
        files.push_back(folder + "/" + std::to_string(i) + ".qzr");
        EXPECT_TRUE(report.Save(files.back().c_str(), nullptr)) << files.back();
    }
    return files;
}

// The report of a sample.
inline void Fill(ZRK_ClsReport& report, const Sample& s)
{
    ASSERT_TRUE(FillReport(report, s));
}

// A server whose store holds the samples in their order (ids 0, 1, ...):
// their files written into its reports folder before it starts, which its
// store lists when it opens.
inline std::unique_ptr<vandratest::VandrasServer> StartWithReports(const std::vector<Sample>& samples)
{
    auto server = std::make_unique<vandratest::VandrasServer>();
    EXPECT_TRUE(vandratest::WriteServerConfig(server->Home(), [&](WPQ_Config& config, ZRK_ClsConfigUser& user) {
        ASSERT_TRUE(WriteStore(config, user, samples));
    }));
    EXPECT_TRUE(server->StartReady(clntest::Launch(*server))) << server->Output();
    return server;
}

struct Totals {
    uint64_t files = 0;
    uint64_t bytes = 0;
    bool operator==(const Totals& o) const { return files == o.files && bytes == o.bytes; }
};

// What an analysis counts, by the rule the user sees: for each checked host
// and each of its inputs whose signature is not unchecked, the newest report
// of that input, when its label is checked.
struct Choice {
    std::set<std::string> hosts;    // empty: every host
    std::set<std::string> noInputs; // signatures unchecked
    std::set<std::string> labels;   // empty: every label
    std::set<std::string> users;    // empty: every user
};

inline std::vector<const Sample*> CountedReports(const std::vector<Sample>& stored, const Choice& c)
{
    std::map<std::pair<std::string, std::string>, const Sample*> newest;
    for (const Sample& s : stored)
        newest[{s.host, s.signature}] = &s;
    std::vector<const Sample*> counted;
    for (const auto& [key, s] : newest)
        if ((c.hosts.empty() || c.hosts.count(s->host)) && !c.noInputs.count(s->signature) &&
            (c.labels.empty() || c.labels.count(s->label)))
            counted.push_back(s);
    return counted;
}

inline std::map<std::string, Totals> ExpectedHosts(const std::vector<Sample>& stored, const Choice& c)
{
    std::map<std::string, Totals> out;
    for (const Sample* s : CountedReports(stored, c)) {
        Totals& t = out[s->host];
        t.files += s->files;
        for (uint32_t i = 0; i < s->files; ++i)
            t.bytes += FileSize(*s, i);
    }
    return out;
}

inline std::map<std::string, Totals> ExpectedUsers(const std::vector<Sample>& stored, const Choice& c)
{
    std::map<std::string, Totals> out;
    for (const Sample* s : CountedReports(stored, c))
        for (uint32_t i = 0; i < s->files; ++i) {
            const std::string owner = OwnerOf(*s, i);
            if (!c.users.empty() && !c.users.count(owner)) continue;
            out[owner].files += 1;
            out[owner].bytes += FileSize(*s, i);
        }
    return out;
}

// The values of a chart by name.
inline std::map<std::string, uint64_t> ChartValues(ZRK_ChartData* chart)
{
    std::map<std::string, uint64_t> values;
    for (auto* item = chart->GetValueList()->GetHead(); item; item = item->GetNext())
        values[item->GetValue()->name] = item->GetValue()->value;
    return values;
}

// The files (files 1) or bytes of totals by name.
inline std::map<std::string, uint64_t> ValuesOf(const std::map<std::string, Totals>& totals, int files)
{
    std::map<std::string, uint64_t> values;
    for (const auto& [name, t] : totals)
        values[name] = files ? t.files : t.bytes;
    return values;
}

// Runs action with the first dialog of class T that becomes the modal
// window (windows of other classes that open meanwhile, such as progress
// dialogs, are let be). Fails the test when none comes within timeoutMs.
template <class T> void WhenShown(const std::function<void(T*)>& action, int timeoutMs = 20000)
{
    auto* poll = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, qApp, [=] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            action(dialog);
        } else if (clock->elapsed() > timeoutMs) {
            poll->stop();
            poll->deleteLater();
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " opened";
        }
    });
    poll->start(10);
}

// Records the class names of the modal windows that show while it lives.
class ModalWatch
{
  public:
    ModalWatch()
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (QWidget* top = QApplication::activeModalWidget()) seen.insert(top->metaObject()->className());
        });
        m_poll.start();
    }
    std::set<std::string> seen;

  private:
    QTimer m_poll;
};

// The ids of the list's rows in their order.
inline std::vector<uint32_t> RowIds(QTreeWidget* list)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        ids.push_back(list->topLevelItem(i)->data(0, Qt::UserRole).toUInt());
    return ids;
}

} // namespace reportskit

namespace reportskit
{

// A server whose store holds samples, and the client's window connected to
// it over the local socket.
class ReportsTest : public ::testing::Test
{
  protected:
    void Start(const std::vector<Sample>& samples)
    {
        m_samples = samples;
        m_server = StartWithReports(samples);
        m_socket = std::make_unique<clntest::EnvScope>("VANDRA_SOCKET", m_server->LocalSocket());
        m_window = clntest::StartWindow({});
        ASSERT_TRUE(m_window);
        ASSERT_TRUE(clntest::WaitConnected(m_window.get()));
    }

    // The reports dialog over the window, filled.
    std::unique_ptr<ZRK_ClsReportsDlg> Dialog()
    {
        auto dialog =
            std::make_unique<ZRK_ClsReportsDlg>(m_window->GetSession(), m_window->GetSession()->GetServerConfig(),
                                                m_window->GetSession()->GetServerUserConfig(), &m_window->commandLine);
        EXPECT_EQ(dialog->FillDialog(), 1);
        return dialog;
    }

    // The ids of the server's store as a client of its own lists them now.
    std::vector<uint32_t> ServerIds()
    {
        std::vector<uint32_t> ids;
        auto admin = clntest::Admin(*m_server);
        ZRK_ClsReportIndex index;
        if (admin && admin->GetReportIndex(0, &index))
            for (auto* item = index.GetHead(); item; item = item->GetNext())
                ids.push_back(item->GetValue()->GetReportId());
        return ids;
    }

    // Makes the rows of the ids selected, the first of them current.
    static void Select(ZRK_ClsReportsDlg* dialog, const std::vector<uint32_t>& ids)
    {
        QTreeWidget* list = dialog->GetList();
        list->clearSelection();
        bool first = true;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = list->topLevelItem(i);
            for (uint32_t id : ids)
                if (row->data(0, Qt::UserRole).toUInt() == id) {
                    if (first) list->setCurrentItem(row);
                    first = false;
                    row->setSelected(true);
                }
        }
    }

    clntest::Scratch m_scratch;
    std::vector<Sample> m_samples;
    std::unique_ptr<vandratest::VandrasServer> m_server;
    std::unique_ptr<clntest::EnvScope> m_socket;
    std::unique_ptr<ZRK_VandraCln> m_window;
};

} // namespace reportskit
