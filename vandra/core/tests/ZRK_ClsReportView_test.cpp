// Report views over a real store of reports from three hosts and two labels:
// the hosts, users, inputs, labels and history analyses, the selection rule
// behind the totals, the payload both ways, and the failures of an analysis.
#include "ReportStoreTestKit.h"
#include "ZRK_ConfigObj.h"
#include "analysis/ZRK_CatList.h"
#include "reports/ZRK_ClsReportView.h"
#include "sql/WPQ_SqlReportStore.h"
#include "sql/ZRK_SqlManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Serializes the view into a fresh object and returns the saved bytes as a string, so that two
// views can be compared with one equality check. The name "ViewObj" is the same for both sides of
// such a comparison.
std::string Payload(ZRK_ClsReportView& view)
{
    ZRK_ConfigObj obj("ViewObj");
    EXPECT_TRUE(view.Serialize(&obj));
    std::vector<uint8_t> image;
    uint32_t err = 0;
    EXPECT_TRUE(obj.SaveToBuffer(image, &err));
    return std::string(image.begin(), image.end());
}

// Maps each category name to its files and space. The list order is lost and a repeated name keeps
// its last entry, so tests that care about the number of entries ask the list itself.
std::map<std::string, std::pair<uint32_t, uint64_t>> Categories(ZRK_CatList& list)
{
    std::map<std::string, std::pair<uint32_t, uint64_t>> out;
    for (auto* i = list.GetHead(); i; i = i->GetNext())
        out[i->GetValue()->name] = {i->GetValue()->files, i->GetValue()->space};
    return out;
}

// Unlike Categories, this keeps list order and duplicates. A null name becomes "(none)", since a
// std::string cannot be built from a null pointer.
template <class T> std::vector<std::string> ItemNames(ZRK_List<T>* list)
{
    std::vector<std::string> names;
    for (auto* i = list->GetHead(); i; i = i->GetNext())
        names.push_back(i->GetName() ? i->GetName() : "(none)");
    return names;
}

// Five reports: host-a scanned sig-1 twice (daily) and sig-2 once (weekly),
// host-b scanned sig-1 (daily), host-c sig-3 (weekly).
class ReportView : public ::testing::Test
{
  protected:
    // The store takes the addresses of the two configurations and the configurations take the
    // scratch path, so this works only while dir, configs and store are declared in that order.
    ReportView() : configs(dir.Path()), store(&configs.config, &configs.user, nullptr) {}
    void SetUp() override
    {
        ASSERT_TRUE(store.Init());
        // The order of these calls matters: the tests expect ids 0 and 1 for the two sig-1 reports
        // of host-a, and reach hosts, labels and inputs through the head and tail of their lists.
        // The expected totals take 100 units of space per file.
        Add("host-a", "sig-1", "daily", "10:00:00", {{"alice", 2}, {"bob", 1}});
        Add("host-a", "sig-1", "daily", "11:00:00", {{"alice", 4}, {"carol", 1}});
        Add("host-a", "sig-2", "weekly", "12:00:00", {{"bob", 3}});
        Add("host-b", "sig-1", "daily", "13:00:00", {{"alice", 1}, {"dave", 0}});
        Add("host-c", "sig-3", "weekly", "14:00:00", {{"erin", 5}});
    }
    // The assertion at the end leaves only this function, so SetUp goes on with its next report
    // after a failure. The failure is still fatal for the test, and its body does not run.
    void Add(const char* host, const char* sig, const char* label, const char* time,
             std::vector<std::pair<std::string, uint32_t>> owners)
    {
        rptest::Spec spec;
        spec.host = host;
        spec.signature = sig;
        spec.description = std::string("/data/") + sig;
        spec.label = label;
        spec.time = time;
        spec.title = std::string("Scan of ") + sig;
        spec.owners = owners;
        ZRK_ClsReport report;
        rptest::Fill(report, spec);
        uint32_t id = 0;
        ASSERT_TRUE(store.AddReport(nullptr, &report, &id));
    }
    // A view of every report, analysed by type.
    ZRK_ClsReportView* Analysed(uint32_t type)
    {
        // Expectations are used here because a fatal assertion cannot return from a function with
        // a result. Callers must therefore check for null themselves. A view whose analysis failed
        // is still returned.
        uint32_t id = 0;
        ZRK_ClsReportView* view = nullptr;
        EXPECT_TRUE(store.AddReportView(0, 0, 0, 0, "", &id, &view));
        if (view) {
            EXPECT_TRUE(view->AnalyzeReports(nullptr, type));
        }
        return view;
    }
    zrktest::ScratchDir dir;
    rptest::Configs configs;
    ZRK_ClsReportManager store;
    // Declared after the store because it takes the store's address; members are destroyed in
    // reverse order, so the holder goes first.
    ZRK_ClsReportManager::Holder hold{&store};
};

} // namespace

TEST_F(ReportView, HostsAnalysisGroupsInputsAndCountsInputsAndLabels)
{
    ZRK_ClsReportView* view = Analysed(ZRK_ANALYSIS_HOSTS);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ItemNames(view->GetHosts()), (std::vector<std::string>{"host-a", "host-b", "host-c"}));
    ZRK_ClsReportHost* a = view->GetHosts()->GetHead()->GetValue();
    EXPECT_EQ(a->GetHostId(), 0u);
    // The three reports of host-a fall under two inputs, because reports are grouped by signature
    // within a host.
    ASSERT_EQ(a->GetInputList()->Count(), 2u);
    ZRK_ClsReportInput* sig1 = a->GetInputList()->GetHead()->GetValue();
    EXPECT_STREQ(sig1->GetInputSignature(), "sig-1");
    EXPECT_STREQ(sig1->GetInputDescription(), "/data/sig-1");
    EXPECT_STREQ(sig1->GetReportTitle(), "Scan of sig-1");
    EXPECT_EQ(ItemNames(sig1->GetReports()).size(), 2u);
    // Both reports of sig-1 hang under the one input, the earlier at the head and the later at the
    // tail. The totals rely on which one is last.
    EXPECT_EQ(sig1->GetReports()->GetHead()->GetId(), 0u);
    EXPECT_EQ(sig1->GetReports()->GetTail()->GetId(), 1u);

    // Collected into maps, so the comparison does not depend on the order of the two lists.
    std::map<std::string, uint32_t> inputs, labels;
    for (auto* i = view->GetInputs()->GetHead(); i; i = i->GetNext())
        inputs[i->GetValue()->Signature] = i->GetValue()->Reports;
    for (auto* i = view->GetLabels()->GetHead(); i; i = i->GetNext())
        labels[i->GetValue()->Value] = i->GetValue()->Reports;
    // These entries count reports across hosts: sig-1 has two from host-a and one from host-b,
    // which makes 3. The daily label covers the same three, and weekly covers sig-2 and sig-3.
    EXPECT_EQ(inputs, (std::map<std::string, uint32_t>{{"sig-1", 3}, {"sig-2", 1}, {"sig-3", 1}}));
    EXPECT_EQ(labels, (std::map<std::string, uint32_t>{{"daily", 3}, {"weekly", 2}}));
}

TEST_F(ReportView, HostTotalsFollowTheSelectionRule)
{
    ZRK_ClsReportView* view = Analysed(ZRK_ANALYSIS_HOSTS);
    ASSERT_NE(view, nullptr);
    // Each input counts with its last report: host-a is 5 files of sig-1's
    // second report plus 3 of sig-2.
    ZRK_CatList all;
    ASSERT_TRUE(view->BuildHostList(&all));
    using Totals = std::map<std::string, std::pair<uint32_t, uint64_t>>;
    // For host-a, sig-1's second report gives 4 + 1 files and sig-2 gives 3, so 8. The 3 files of
    // sig-1's first report are not added.
    EXPECT_EQ(Categories(all), (Totals{{"host-a", {8, 800}}, {"host-b", {1, 100}}, {"host-c", {5, 500}}}));
    EXPECT_TRUE(view->IsHostsReportValid());

    // Unselecting a label drops its reports; an unselected input entry drops
    // the input on every host; an unselected host is left out.
    view->GetLabels()->GetTail()->GetValue()->Selected = 0; // weekly
    ZRK_CatList noWeekly;
    ASSERT_TRUE(view->BuildHostList(&noWeekly));
    // Without weekly, host-a loses the 3 files of sig-2 and falls from 8 to 5. The only report of
    // host-c was weekly, so the host disappears instead of staying with zeros.
    EXPECT_EQ(Categories(noWeekly), (Totals{{"host-a", {5, 500}}, {"host-b", {1, 100}}}));
    // The weekly label is still off, which already excludes sig-2 and sig-3. Taking out sig-1 as
    // well leaves nothing that counts, and building the list still succeeds, with no entries.
    view->GetInputs()->GetHead()->GetValue()->Selected = 0; // sig-1
    ZRK_CatList none;
    ASSERT_TRUE(view->BuildHostList(&none));
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_FALSE(view->IsHostsReportValid());
    // The counts follow the entries' own flags: sig-2 and sig-3 are still selected, although their
    // label keeps them out of the totals.
    EXPECT_EQ(view->GetSelectedInputCount(), 2u);
    EXPECT_EQ(view->GetSelectedLabelCount(), 1u);
}

TEST_F(ReportView, UsersAnalysisReadsTheOwnersOfTheStoredFiles)
{
    ZRK_ClsReportView* view = Analysed(ZRK_ANALYSIS_USERS);
    ASSERT_NE(view, nullptr);
    // Users and their totals come from the first report of every input; an
    // owner with no file (dave) gets no entry; carol only in a later report
    // gets none either.
    std::map<std::string, std::pair<uint32_t, uint64_t>> totals;
    for (auto* u = view->GetUsers()->GetHead(); u; u = u->GetNext())
        totals[u->GetValue()->GetUserName()] = {u->GetValue()->GetTotalFiles(), u->GetValue()->GetTotalSpace()};
    using Totals = std::map<std::string, std::pair<uint32_t, uint64_t>>;
    // With the first reports, alice has 2 files from host-a and 1 from host-b, so 3, and bob has 1
    // from sig-1 and 3 from sig-2, so 4. The second sig-1 report adds nothing here.
    EXPECT_EQ(totals, (Totals{{"alice", {3, 300}}, {"bob", {4, 400}}, {"erin", {5, 500}}}));
    EXPECT_EQ(ItemNames(view->GetUsers()), (std::vector<std::string>{"alice", "bob", "erin"}));

    // Selected totals come from the last user list of each counting input.
    ZRK_CatList users;
    ASSERT_TRUE(view->BuildUserList(&users));
    // With the last reports, alice has 4 + 1 = 5 files. Bob is absent from the second sig-1
    // report, so only the 3 of sig-2 remain. Carol has a file in that report but no user entry,
    // and so does not appear.
    EXPECT_EQ(Categories(users), (Totals{{"alice", {5, 500}}, {"bob", {3, 300}}, {"erin", {5, 500}}}));
    view->GetUsers()->GetHead()->GetValue()->SetSelected(0);
    view->GetHosts()->GetTail()->GetValue()->SetSelected(0); // host-c
    ZRK_CatList fewer;
    ASSERT_TRUE(view->BuildUserList(&fewer));
    // Alice is unselected herself, and erin goes because her only files are on the unselected
    // host-c.
    EXPECT_EQ(Categories(fewer), (Totals{{"bob", {3, 300}}}));
    // This is false although the list just built still holds bob, so a list that is not empty does
    // not by itself make the users report valid.
    EXPECT_FALSE(view->IsUsersReportValid());
}

TEST_F(ReportView, HistoryAnalysisChartsOneSourceOverTime)
{
    ZRK_ClsReportView* view = Analysed(ZRK_ANALYSIS_HISTORY);
    ASSERT_NE(view, nullptr);
    // Only host-a/sig-1/daily has two reports.
    ASSERT_EQ(view->GetHistoryCharts()->Count(), 1u);
    // This pointer is used only up to the second analysis below, which puts another chart at the
    // head of the list.
    ZRK_ClsHistoryChart* chart = view->GetHistoryCharts()->GetHead()->GetValue();
    EXPECT_STREQ(chart->GetHostName(), "host-a");
    EXPECT_EQ(chart->GetReports()->Count(), 2u);
    EXPECT_STREQ(chart->GetTitle(), "Scan of sig-1 - History Chart");
    // Only this part of the footer is searched for, so whatever text surrounds it can change
    // without breaking the test.
    EXPECT_NE(std::string(chart->GetFooter()).find("| Host: host-a | Dirs: /data/sig-1 | Label: daily"),
              std::string::npos);
    EXPECT_EQ(view->GetHosts()->Count(), 3u); // the hosts come with the history
    // The call works out the selection anew from the view's current state, stores it in each chart
    // and returns how many are selected. After a change to a host it has to be called again before
    // IsSelected is read.
    EXPECT_EQ(view->SelectHistoryCharts(), 1u);
    view->GetHosts()->GetHead()->GetValue()->SetSelected(0);
    EXPECT_EQ(view->SelectHistoryCharts(), 0u);
    EXPECT_EQ(chart->IsSelected(), 0u);

    // A second analysis numbers its charts and hosts after the first.
    uint32_t firstChart = chart->GetChartId();
    ASSERT_TRUE(view->AnalyzeReports(nullptr, ZRK_ANALYSIS_HISTORY));
    // The step of 4 matches the four combinations of host, input and label in the store, though
    // only one of them gets a chart. Chart ids therefore have gaps and must not be used as
    // positions.
    EXPECT_EQ(view->GetHistoryCharts()->GetHead()->GetValue()->GetChartId(), firstChart + 4);
    // The first analysis used host ids 0 to 2, so the first host of the second one gets 3.
    EXPECT_EQ(view->GetHosts()->GetHead()->GetValue()->GetHostId(), 3u);
}

TEST_F(ReportView, PayloadReadsBackToTheSameViewWithoutCharts)
{
    ZRK_ClsReportView* view = Analysed(ZRK_ANALYSIS_USERS);
    ASSERT_NE(view, nullptr);
    // Both changes are made after the analysis, so they reach the client only if the payload
    // carries display names and selection flags along with the results.
    view->GetHosts()->GetHead()->GetValue()->SetDisplayName("Host A");
    view->GetLabels()->GetTail()->GetValue()->Selected = 0;
    std::string sent = Payload(*view);

    ZRK_ClsReportView client;
    ZRK_ConfigObj obj("ViewObj");
    ASSERT_TRUE(view->Serialize(&obj));
    ASSERT_TRUE(client.Deserialize(&obj));
    // The second read goes into a view that is already filled. Entries must be replaced and not
    // appended, or the payload compared next would hold them twice.
    ASSERT_TRUE(client.Deserialize(&obj)); // twice is the same as once
    EXPECT_EQ(Payload(client), sent);
    EXPECT_EQ(client.GetViewId(), view->GetViewId());
    EXPECT_EQ(client.GetHistoryCharts()->Count(), 0u);
    // The client can take the same totals from what it received.
    ZRK_CatList a, b;
    ASSERT_TRUE(view->BuildUserList(&a));
    ASSERT_TRUE(client.BuildUserList(&b));
    // With weekly unselected, both sides come to alice with 4 + 1 = 5 files and nobody else. The
    // client needs the per-input user lists and the label flag from the payload for this.
    EXPECT_EQ(Categories(a), Categories(b));
    ZRK_ClsReportHost* host = client.GetHosts()->GetHead()->GetValue();
    EXPECT_STREQ(host->GetDisplayName(), "Host A");
    // The client view was built without a store behind it, so its inputs own the reports they
    // read.
    EXPECT_TRUE(host->GetInputList()->GetHead()->GetValue()->OwnsReports());

    // A payload without its users section reads with no users.
    delete obj.RemoveField("Users");
    // The client still holds the users of the earlier read, so a missing section has to clear
    // them, while the hosts are read again as usual. The removed field belongs to the caller, who
    // deletes it.
    ASSERT_TRUE(client.Deserialize(&obj));
    EXPECT_EQ(client.GetUsers()->Count(), 0u);
    EXPECT_EQ(client.GetHosts()->Count(), 3u);
}

TEST_F(ReportView, EmptyLabelsHostsAndSignatures)
{
    // Two reports that agree in host, label and signature, with host and label empty, so that any
    // grouping of empty names would show as a single entry.
    Add("", "sig-9", "", "15:00:00", {{"zed", 1}});
    Add("", "sig-9", "", "16:00:00", {{"zed", 1}});
    ZRK_ClsReportView* view = Analysed(ZRK_ANALYSIS_HOSTS);
    ASSERT_NE(view, nullptr);
    // An empty name is never found again: each such report adds an entry.
    EXPECT_EQ(view->GetHosts()->Count(), 5u);
    // The two named labels plus one entry for each of the two new reports make 4. In the same way
    // the hosts go from 3 to 5.
    EXPECT_EQ(view->GetLabels()->Count(), 4u);
    EXPECT_EQ(view->GetLabels()->GetTail()->GetValue()->Reports, 1u);
    // A report without a label never counts.
    ZRK_CatList list;
    ASSERT_TRUE(view->BuildHostList(&list));
    // The two entries without a host name are in the view but not in the totals, since their
    // reports have no label to be selected by.
    EXPECT_EQ(list.Count(), 3u);
}

TEST_F(ReportView, FailuresAreReported)
{
    // Created before the first failing call, so that it is in place when the errors are logged.
    zrktest::CaptureSink sink;
    uint32_t id = 0;
    ZRK_ClsReportView* view = nullptr;
    ASSERT_TRUE(store.AddReportView(0, 0, 0, 0, "", &id, &view));
    EXPECT_EQ(view->AnalyzeReports(nullptr, 3), 0);
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportView::AnalyzeReports: Invalid reports analysis type - 3"));
    // An invalid mode is accepted here and shows up only when the users analysis makes an input
    // load its users.
    view->SetReportsMode(2);
    EXPECT_EQ(view->AnalyzeReports(nullptr, ZRK_ANALYSIS_USERS), 0);
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportInput::LoadUsers: invalid reports mode - 2"));

    // The report with the empty signature gets a host of its own, so the filter on host-d gives a
    // view with just this report. A new view is needed too, as the first one keeps its invalid
    // mode.
    Add("host-d", "", "daily", "17:00:00", {{"zed", 1}});
    ASSERT_TRUE(store.AddReportView(0, 1, ZRK_REPORT_FILTER_HOST, ZRK_REPORT_MATCH_EQUALS, "host-d", &id, &view));
    EXPECT_EQ(view->AnalyzeReports(nullptr, ZRK_ANALYSIS_HOSTS), 0);
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportHost::AnalyzeReport: Cannot set report input name"));
    // The host entry is added before its input is named, so a failed analysis can leave partial
    // results. Callers must go by the return value and not by the lists.
    EXPECT_EQ(view->GetHosts()->Count(), 1u); // what was built stays
}

TEST(ReportViewEmpty, EveryAnalysisOfNoReportsSucceedsEmpty)
{
    ZRK_ClsReportView view;
    for (uint32_t type : {0u, 1u, 2u}) {
        EXPECT_TRUE(view.AnalyzeReports(nullptr, type));
        // Counts cannot be negative, so a sum of 0 shows that all five lists are empty.
        EXPECT_EQ(view.GetHosts()->Count() + view.GetUsers()->Count() + view.GetInputs()->Count() +
                      view.GetLabels()->Count() + view.GetHistoryCharts()->Count(),
                  0u);
    }
    EXPECT_FALSE(view.IsHostsReportValid());
    EXPECT_FALSE(view.IsUsersReportValid());
    ZRK_ConfigObj obj("ViewObj");
    ASSERT_TRUE(view.Serialize(&obj));
    std::vector<std::string> names;
    // Fixes the names and the order of the payload's sections. The lists are written even when
    // empty, although a reader also accepts a payload without its users.
    for (ZRK_Field* f = obj.GetFieldList()->GetHead(); f; f = f->GetNext())
        names.push_back(f->GetName());
    EXPECT_EQ(names,
              (std::vector<std::string>{"ViewId", "ReportsMode", "Reports", "Hosts", "Users", "Inputs", "Labels"}));
}

TEST(ReportViewDatabase, UsersAnalysisReadsTheUsersTablesOfTheDatabase)
{
    zrktest::ScratchDir dir;
    rptest::Configs configs(dir.Path());
    char source[4096];
    ASSERT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(dir.Path().c_str(), source, sizeof source));
    // The configuration is set before the database manager and the store receive its address.
    configs.user.SetEnableOdbc(1);
    configs.user.SetOdbcDataSource(source);
    ZRK_SqlManager db(&configs.config, &configs.user, nullptr);
    char err[1024];
    ASSERT_TRUE(db.Connect(source, nullptr, nullptr, err, sizeof err)) << err;
    // Both reports are filled from the same spec apart from the host, so they have the same
    // owners, and the same input is found on two hosts.
    for (const char* host : {"host-a", "host-b"}) {
        rptest::Spec spec;
        spec.host = host;
        ZRK_ClsReport report;
        rptest::Fill(report, spec);
        uint32_t id = 0;
        ASSERT_TRUE(WPQ_SqlReportStore(&db).SaveReport(&report, 0, 0xFFFFFFFF, &id)) << db.GetLastError();
    }
    ZRK_ClsReportManager store(&configs.config, &configs.user, nullptr);
    // The reports were saved straight to the database and never added through this store, so the
    // view below can find them only there.
    ASSERT_TRUE(store.Init());
    ZRK_ClsReportManager::Holder hold(&store);
    uint32_t viewId = 0;
    ZRK_ClsReportView* view = nullptr;
    ASSERT_TRUE(store.AddReportView(1, 0, 0, 0, "", &viewId, &view));
    ASSERT_EQ(view->GetReports()->Count(), 2u);
    // The open connection is passed in because the users are read from the database; the views
    // over the file store pass null.
    ASSERT_TRUE(view->AnalyzeReports(&db, ZRK_ANALYSIS_USERS));
    std::map<std::string, uint32_t> files;
    for (auto* u = view->GetUsers()->GetHead(); u; u = u->GetNext())
        files[u->GetValue()->GetUserName()] = u->GetValue()->GetTotalFiles();
    // Each host has its own input with a single report, so both count: alice 2 + 2 = 4 and bob 1 +
    // 1 = 2.
    EXPECT_EQ(files, (std::map<std::string, uint32_t>{{"alice", 4}, {"bob", 2}}));
}
