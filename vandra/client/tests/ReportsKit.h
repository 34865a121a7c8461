#pragma once
// What the tests of the reports dialog and the analyses share: generated
// reports (hosts, labels, inputs, days; files owned by users, with sizes and
// time stamps spread over years and hours), their report files, a server
// whose store holds them, and what a hosts or users analysis must count,
// worked out from the samples alone (never through a report view).
#include "ClnTestKit.h"
#include "ZRK_ClsReportManager.h"
#include "ZRK_ClsReportsDlg.h"
#include "ZRK_ClsReportsView.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Format.h"
#include "ZRK_Time.h"
#include "analysis/ZRK_ChartData.h"
#include "report/ZRK_ClsReport.h"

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

// One generated report: who ran it where, with which label, on which day of
// January 2026; files * scale decides its size.
struct Sample {
    std::string host, label, signature, description;
    uint32_t day;
    uint32_t files;
    uint32_t scale;
};

// The owners of a host's files, in turn.
inline std::vector<std::string> OwnersOf(const std::string& host)
{
    if (host == "gamma") return {"carol", "dave"};
    return {"alice", "bob", "carol"};
}

inline uint64_t FileSize(const Sample& s, uint32_t i)
{
    return 1000ull * (i % 50 + 1) * s.scale;
}

inline std::string OwnerOf(const Sample& s, uint32_t i)
{
    const std::vector<std::string> owners = OwnersOf(s.host);
    return owners[i % owners.size()];
}

// Noon UTC of a day of a year at an hour.
inline uint64_t AbsTimeOf(int year, int month, int day, int hour, int second = 0)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_sec = second;
    return ZRK_UnixToAbsTime(int64_t(timegm(&t)));
}

// The report of a sample: one group "Documents" with one class "Text" of
// files "f<i>.dat" in ten folders under the description; file i created,
// modified and accessed in the year 2012 + i % 15 at the hour (5 i) % 24.
inline void Fill(ZRK_ClsReport& report, const Sample& s)
{
    report.ClearAll();
    report.SetHostName(s.host.c_str());
    report.SetLabel(s.label.c_str());
    report.SetCommandName(s.label.c_str());
    report.SetInputSignature(s.signature.c_str());
    report.SetInputDescription(s.description.c_str());
    report.SetReportTitle("File Classification Report");
    report.SetUserName("root");
    report.SetShowUsers(1);
    char date[16], time[16];
    snprintf(date, sizeof date, "2026/01/%02u", s.day);
    snprintf(time, sizeof time, "10:00:%02u", s.scale % 60);
    report.SetDate(date);
    report.SetTime(time);
    report.SetAbsTime(AbsTimeOf(2026, 1, int(s.day), 10, int(s.scale % 60)));
    ZRK_ClsResultsModule* module = report.GetResultsModule();
    module->SetModuleName("Test Module");
    ZRK_ClsResultsGroup* group = nullptr;
    ZRK_ClsResultsClass* cls = nullptr;
    ASSERT_TRUE(module->AddGroup("Documents", &group));
    ASSERT_TRUE(group->AddClass("Text", &cls));
    ASSERT_TRUE(cls->CreateFilePool(report.GetMemPool()));
    uint64_t space = 0;
    std::vector<uint32_t> folders;
    for (int d = 0; d < 10; ++d)
        folders.push_back(report.GetPathHash()->GetPathId((s.description + "/d" + std::to_string(d)).c_str()));
    for (uint32_t i = 0; i < s.files; ++i) {
        const std::string name = "f" + std::to_string(i) + ".dat";
        ZRK_UserInfo* owner = report.GetUserList()->FindOrAdd(OwnerOf(s, i).c_str());
        ASSERT_NE(owner, nullptr);
        tagWPQ_FILE_EX entry{};
        entry.fileName = name.c_str();
        entry.dirId = folders[i % folders.size()];
        entry.userId = owner->GetUserId();
        entry.attributes = 0x20;
        entry.size = FileSize(s, i);
        const uint64_t t = AbsTimeOf(2012 + int(i % 15), 6, 15, int(i * 5 % 24));
        entry.fileDate = {t, t, t};
        ASSERT_TRUE(cls->GetFilePool()->AddFileItem(&entry, nullptr));
        owner->AddFile(entry.size);
        space += entry.size;
    }
    cls->SetFileCount(s.files);
    cls->SetTotalSize(space);
    group->SetFileCount(s.files);
    group->SetTotalSize(space);
    module->SetTotalFiles(s.files);
    module->SetTotalSpace(space);
    report.SetTotalDirs(10);
    report.SetTotalFiles(s.files);
    report.SetTotalSpace(space);
    report.GetResults()->AddField("TotalDirs", uint32_t(10), 0);
    report.GetResults()->AddField("TotalFiles", s.files, 0);
    report.GetResults()->AddField("TotalSpace", space, 0);
}

// Three hosts, two labels and five days: "Daily Scan" of every input on
// days 1 to 4 and "Weekly Audit" of two inputs on day 5, in the order of
// their days (the order the store lists them). alpha has two inputs.
inline std::vector<Sample> History()
{
    struct Input {
        const char* host;
        const char* path;
    };
    const Input inputs[] = {{"alpha", "/srv/data"}, {"alpha", "/home"}, {"beta", "/srv/data"}, {"gamma", "/var/mail"}};
    std::vector<Sample> samples;
    uint32_t n = 0;
    for (uint32_t day = 1; day <= 4; ++day)
        for (const Input& in : inputs)
            samples.push_back({in.host, "Daily Scan", std::string(in.host) + ":" + in.path, in.path, day, 6 + day + n % 3,
                               1 + n++});
    for (const Input& in : {inputs[0], inputs[2]})
        samples.push_back(
            {in.host, "Weekly Audit", std::string(in.host) + ":" + in.path, in.path, 5, 20 + n % 5, 1 + n++});
    return samples;
}

// Writes the samples' report files into folder ("<n>.qzr" in order).
inline std::vector<std::string> SaveReports(const std::vector<Sample>& samples, const std::string& folder)
{
    std::vector<std::string> files;
    for (size_t i = 0; i < samples.size(); ++i) {
        ZRK_ClsReport report;
        Fill(report, samples[i]);
        files.push_back(folder + "/" + std::to_string(i) + ".qzr");
        EXPECT_TRUE(report.Save(files.back().c_str(), nullptr)) << files.back();
    }
    return files;
}

// A server whose store holds the samples in their order (ids 0, 1, ...):
// their files written into its reports folder before it starts, which its
// store lists when it opens.
inline std::unique_ptr<vandratest::VandrasServer> StartWithReports(const std::vector<Sample>& samples)
{
    auto server = std::make_unique<vandratest::VandrasServer>();
    EXPECT_TRUE(vandratest::WriteServerConfig(server->Home(), [&](WPQ_Config& config, ZRK_ClsConfigUser& user) {
        user.SetMaxReportsInDatabase(uint32_t(samples.size()) + 1000);
        ZRK_ConfigObj params("Params");
        ZRK_ClsReportManager store(&config, &user, &params);
        ASSERT_TRUE(store.Init());
        ZRK_ClsReport report(&config, &user);
        for (size_t i = 0; i < samples.size(); ++i) {
            char path[ZRK_PATH_SIZE];
            ASSERT_TRUE(store.BuildReportFileName(uint32_t(i), path, sizeof path));
            Fill(report, samples[i]);
            ASSERT_TRUE(report.Save(path, nullptr)) << path;
        }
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
    std::set<std::string> hosts;     // empty: every host
    std::set<std::string> noInputs;  // signatures unchecked
    std::set<std::string> labels;    // empty: every label
    std::set<std::string> users;     // empty: every user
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
        auto dialog = std::make_unique<ZRK_ClsReportsDlg>(m_window.get(), &m_window->serverConfig,
                                                          &m_window->serverUserConfig, &m_window->commandLine);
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
