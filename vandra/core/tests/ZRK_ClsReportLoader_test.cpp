// The report loader against a loopback request server whose session answers
// the report requests from a real report store: download, export, import,
// delete, classify and search over real files, the refused starts, the
// worker's states and a stop between two reports.
#include "ReportStoreTestKit.h"
#include "VandraTestSession.h"
#include "ZRK_FileSys.h"
#include "analysis/ZRK_ClsClassifier.h"
#include "analysis/ZRK_SearchReport.h"
#include "commands/ZRK_SearchCommand.h"
#include "protocol/ZRK_ClsReportLoader.h"
#include "protocol/ZRK_VandraInterface.h"
#include "protocol/ZRK_VandraServer.h"
#include "reports/ZRK_ClsFileList.h"
#include "reports/ZRK_ClsReportView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace
{

// The report requests as the server's session carries them out on the store.
class StoreSession : public vdrtest::TestSession
{
  public:
    explicit StoreSession(ZRK_ClsReportManager* store) : m_store(store) {}
    int GetReportFileName(uint32_t reportId, char* reportFileName) override
    {
        // The id is checked first, because BuildReportFileName makes a name from the id and an
        // unlisted report should give a failure instead. The caller's buffer must hold
        // ZRK_NAME_SIZE characters.
        return m_store->IsReportExists(0, reportId) &&
               m_store->BuildReportFileName(reportId, reportFileName, ZRK_NAME_SIZE);
    }
    int GetNextReportFileName(char* reportFileName) override
    {
        return m_store->BuildUploadFileName(reportFileName, ZRK_NAME_SIZE);
    }
    int IsReportExists(uint32_t reportsMode, const char* date, const char* time, const char* hostName,
                       const char* label, const char* inputSignature, uint32_t* reportId) override
    {
        // The hold lasts until the function returns, so it covers both fetching the index and the
        // lookup in it.
        ZRK_ClsReportManager::Holder hold(m_store);
        // The index leaves the id untouched on a miss, so "not there" has to be written as
        // ZRK_REPORT_ID_NONE. The return value 1 says that the request was answered, not that the
        // report exists.
        if (!m_store->GetReportIndex()->IsReportExists(reportsMode, date, time, hostName, label, inputSignature,
                                                       reportId))
            *reportId = ZRK_REPORT_ID_NONE;
        return 1;
    }
    int ImportReport(uint32_t reportsMode, const char* fileName, uint32_t* pStatus, uint32_t* pReportId) override
    {
        uint32_t err = 0;
        // On failure the function returns before the status is written, so the caller may read
        // pStatus only after a return of 1.
        if (!m_store->ImportReport(reportsMode, fileName, &err, pReportId)) return 0;
        *pStatus = 1;
        return 1;
    }
    int DeleteReport(uint32_t reportsMode, uint32_t reportId) override
    {
        m_store->DeleteReport(reportsMode, reportId, 1);
        return 1;
    }

  private:
    ZRK_ClsReportManager* m_store;
};

// Creates one session per server agent, keyed by the agent's id, and owns it until DeleteAgent or
// its own destruction. The lock guards the map while agents come and go.
class StoreFactory : public ZRK_VandraVirtualFactory
{
  public:
    explicit StoreFactory(ZRK_ClsReportManager* store) : m_store(store) {}
    ~StoreFactory() override
    {
        // No lock is taken here: the fixture destroys the server before the factory, so no agent
        // is left to call in.
        for (auto& s : m_sessions)
            delete s.second;
    }
    ZRK_VandraVirtual* CreateAgent(ZRK_NetServerAgent* agent) override
    {
        vdrtest::AdmitWithoutLogin(agent);
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sessions[agent->GetId()] = new StoreSession(m_store);
    }
    ZRK_VandraVirtual* GetAgent(uint32_t id) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_sessions.find(id);
        // The pointer is used after the lock is released. It stays valid until DeleteAgent is
        // called for the same id.
        return it == m_sessions.end() ? nullptr : it->second;
    }
    int DeleteAgent(uint32_t id) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_sessions.find(id);
        if (it == m_sessions.end()) return 0;
        delete it->second;
        m_sessions.erase(it);
        return 1;
    }
    uint32_t GetServerLoginMode() override { return 2; }

  private:
    ZRK_ClsReportManager* m_store;
    std::mutex m_lock;
    std::map<uint32_t, StoreSession*> m_sessions;
};

class ReportLoader : public ::testing::Test
{
  protected:
    ReportLoader()
        : configs(dir.Path()), store(&configs.config, &configs.user, nullptr), factory(&store),
          loader(&configs.config, &configs.user, nullptr, &client)
    {
    }
    // Fills the store before the server starts, so the reports first, second and third have the
    // ids 0, 1 and 2 that the tests count on.
    void SetUp() override
    {
        ASSERT_TRUE(store.Init());
        for (const char* label : {"first", "second", "third"})
            ids.push_back(Add(label));
        // options keeps just the character pointer, so the string needs a name of its own; a
        // temporary would be gone before the server is constructed.
        std::string folder = configs.Reports();
        ZRK_NetServerOptions options;
        options.fileFolder = folder.c_str();
        uint32_t err = 0;
        server = std::make_unique<ZRK_VandraServer>(&factory, 0, &err, &options);
        ASSERT_TRUE(server->IsValidObject());
        // The port is asked from the server, so the test does not rely on a fixed number being
        // free.
        ASSERT_EQ(client.Connect("127.0.0.1", server->GetPort(), 5000, &err), 1);
        // A folder apart from the server's reports folder, so files written by the loader cannot
        // be confused with those of the store.
        local = dir.Path() + "/local";
        ASSERT_EQ(mkdir(local.c_str(), 0755), 0);
    }
    void TearDown() override
    {
        // The worker is stopped first, while the server it may be talking to still exists.
        loader.StopAll();
        server.reset();
    }
    // Adds a report to the store and returns the id given to it. Label and time are parameters
    // because both are among the texts that tell one report from another in the duplicate test.
    uint32_t Add(const std::string& label, const std::string& time = "10:00:00")
    {
        rptest::Spec spec;
        spec.label = label;
        spec.time = time;
        ZRK_ClsReport report;
        rptest::Fill(report, spec);
        uint32_t id = 0;
        EXPECT_TRUE(store.AddReport(nullptr, &report, &id));
        return id;
    }
    // The server's records of the ids, for the loader's lists.
    void Records(ZRK_List<ZRK_ClsReportInfo*>* out, std::vector<uint32_t> which)
    {
        // The hold covers the lookup and the clone, since info points into the store's index. The
        // clones stay valid when the store changes later, for instance when the reports are
        // deleted, and the test must pass them to Free.
        ZRK_ClsReportManager::Holder hold(&store);
        for (uint32_t id : which) {
            ZRK_ClsReportInfo* info = nullptr;
            ASSERT_TRUE(store.GetReportInfo(0, id, &info));
            out->AddItemToTail(info->Clone(), id);
        }
    }
    void Free(ZRK_List<ZRK_ClsReportInfo*>* list)
    {
        // The values go first and the links after them: Clear is called only when no record is
        // needed any more, and the loop reads the next item from the link, not from the deleted
        // record.
        for (auto* i = list->GetHead(); i; i = i->GetNext())
            delete i->GetValue();
        list->Clear();
    }
    // Waits for the operation to end; its final status.
    uint32_t Finish()
    {
        // 3000 rounds of 10 ms give a limit of about 30 seconds. If the worker is still running
        // then, the result is ZRK_STATUS_RUNNING and the caller's assertion fails, so a stuck
        // worker does not hang the test here.
        for (int i = 0; i < 3000 && loader.GetProcessStatus() == ZRK_STATUS_RUNNING; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return loader.GetProcessStatus();
    }
    std::string TempFolder()
    {
        char temp[4096];
        EXPECT_TRUE(ZRK_GetTempDir(temp, sizeof temp, 1));
        return temp;
    }
    size_t TempFilesOfThisProcess()
    {
        size_t n = 0;
        // The temp folder is shared with other processes, so only names starting with this process
        // id and an underscore are counted.
        std::string prefix = std::to_string(getpid()) + "_";
        for (const auto& name : rptest::List(TempFolder()))
            if (name.compare(0, prefix.size(), prefix) == 0) ++n;
        return n;
    }

    // Later members point to earlier ones: store to configs, factory to store, loader to configs
    // and client. Destruction runs from the bottom up, so loader goes before client, and server
    // before factory. Moving a line can break this.
    zrktest::ScratchDir dir;
    rptest::Configs configs;
    ZRK_ClsReportManager store;
    StoreFactory factory;
    std::unique_ptr<ZRK_VandraServer> server;
    ZRK_VandraInterface client;
    ZRK_ClsReportLoader loader;
    std::vector<uint32_t> ids;
    std::string local;
};

} // namespace

TEST_F(ReportLoader, DownloadsAReportIntoTheCallersReport)
{
    // The values checked in these tests are 3 before a start, 4 while running, 1 after success and
    // 5 after a failure.
    EXPECT_EQ(loader.GetRepStatus(), 3u);
    ZRK_ClsReport report;
    ASSERT_TRUE(loader.DownloadReport(ids[1], &report));
    ASSERT_EQ(Finish(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(loader.GetRepStatus(), 1u);
    EXPECT_EQ(loader.GetProgress(), 100u);
    EXPECT_EQ(loader.GetStatusCode(), 0u);
    EXPECT_STREQ(loader.GetStatusString(), "Operation Successfully Completed");
    EXPECT_STREQ(report.GetLabel(), "second");
    EXPECT_EQ(report.GetResultsModule()->GetTotalFiles(), 3u);
    EXPECT_EQ(TempFilesOfThisProcess(), 0u);

    // An id the server does not list fails, and a finished loader starts
    // again only after a stop.
    zrktest::CaptureSink sink;
    // The start is refused although the worker has finished, because a finished loader keeps its
    // final status until StopAll. The unknown id plays no part yet.
    EXPECT_FALSE(loader.DownloadReport(99, &report));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::StartProcess: already running."));
    loader.StopAll();
    // This start succeeds even for an unknown id. The lookup is done by the operation, so the
    // failure shows in the final status and in the log, not in the return value.
    ASSERT_TRUE(loader.DownloadReport(99, &report));
    EXPECT_EQ(Finish(), ZRK_STATUS_FAILED);
    EXPECT_EQ(loader.GetRepStatus(), 5u);
    EXPECT_STREQ(loader.GetStatusString(), "Operation Failed");
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoDownloadReport: cannot get report info for - 99"));
}

TEST_F(ReportLoader, ExportsReportFilesToAFolder)
{
    ZRK_List<ZRK_ClsReportInfo*> list;
    Records(&list, {ids[0], ids[2]});
    zrktest::CaptureSink sink;
    EXPECT_FALSE(loader.ExportReports(&list, (local + "/missing").c_str()));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::ExportReports: reports directory is invalid"));
    ZRK_List<ZRK_ClsReportInfo*> empty;
    EXPECT_FALSE(loader.ExportReports(&empty, local.c_str()));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::ExportReports: report list is invalid"));
    // A start refused for bad arguments leaves the loader idle, so the next start needs no
    // StopAll.
    EXPECT_EQ(loader.GetProcessStatus(), ZRK_STATUS_IDLE);

    ASSERT_TRUE(loader.ExportReports(&list, local.c_str()));
    // A second export while one runs changes nothing of the first.
    ZRK_List<ZRK_ClsReportInfo*> other;
    Records(&other, {ids[1]});
    EXPECT_FALSE(loader.ExportReports(&other, dir.Path().c_str()));
    EXPECT_EQ(loader.GetRepStatus(), 4u);
    ASSERT_EQ(Finish(), ZRK_STATUS_COMPLETED);
    // The names come from the id padded to six digits, so ids 0 and 2 give 000000 and 000002. No
    // file for id 1 shows that the refused second export had no effect.
    EXPECT_EQ(rptest::List(local), (std::vector<std::string>{"vandra_report_000000.qzr", "vandra_report_000002.qzr"}));
    ZRK_ClsReport exported;
    ASSERT_TRUE(exported.Load((local + "/vandra_report_000002.qzr").c_str(), 1));
    EXPECT_STREQ(exported.GetLabel(), "third");
    Free(&list);
    Free(&other);
}

TEST_F(ReportLoader, ImportsOnlyTheReportsTheServerLacks)
{
    // One file the server holds, one that is no report, one new report.
    {
        // held points into the store, so the hold lasts while it is saved. The block ends the hold
        // before the import starts, because the server's session takes one on the same store for
        // its duplicate check.
        ZRK_ClsReportManager::Holder hold(&store);
        ZRK_ClsReport* held = nullptr;
        ASSERT_TRUE(store.GetReport(0, ids[0], &held));
        ASSERT_TRUE(held->Save((local + "/held.qzr").c_str(), nullptr));
    }
    rptest::WriteText(local + "/text.qzr", "no report here\n");
    rptest::Spec spec;
    // The label alone sets this report apart from the three stored ones, and that is enough for
    // the duplicate test to miss it.
    spec.label = "new";
    ZRK_ClsReport fresh;
    rptest::Fill(fresh, spec);
    ASSERT_TRUE(fresh.Save((local + "/new.qzr").c_str(), nullptr));
    ZRK_List<uint32_t> files;
    for (const char* name : {"held.qzr", "text.qzr", "new.qzr"})
        files.AddItemToTail(0, (local + "/" + name).c_str());

    ASSERT_TRUE(loader.ImportReports(&files));
    // The file that is no report does not fail the operation. The loader goes on to new.qzr and
    // completes, with status code 1 where the plain download had 0.
    ASSERT_EQ(Finish(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(loader.GetStatusCode(), 1u);
    // Three reports were stored and one is added; held.qzr is recognised by its date, time, host,
    // label and signature and skipped.
    EXPECT_EQ(store.GetReportCount(), 4u);
    ZRK_ClsReportManager::Holder hold(&store);
    ZRK_ClsReportInfo* info = nullptr;
    ASSERT_TRUE(store.GetReportInfo(0, 3, &info));
    EXPECT_STREQ(info->GetLabel(), "new");
    char name[4096];
    store.BuildReportFileName(3, name, sizeof name);
    // The record must name the store's own file for id 3, not the upload name under which the file
    // arrived. The loop below checks that no upload file stays behind.
    EXPECT_STREQ(info->GetFileName(), name);
    for (const auto& file : rptest::List(configs.Reports()))
        EXPECT_EQ(file.find("upload_"), std::string::npos) << file;
}

TEST_F(ReportLoader, DeletesReportsOnTheServer)
{
    ZRK_List<ZRK_ClsReportInfo*> list;
    Records(&list, {ids[0], ids[1]});
    ASSERT_TRUE(loader.DeleteReports(&list));
    ASSERT_EQ(Finish(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(store.GetReportCount(), 1u);
    EXPECT_TRUE(store.IsReportExists(0, ids[2]));
    // The list is still the caller's after the operation: deleting the reports on the server does
    // not free the clones.
    Free(&list);
    zrktest::CaptureSink sink;
    EXPECT_FALSE(loader.DeleteReports(nullptr));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DeleteReports: report list is invalid"));
}

TEST_F(ReportLoader, ClassifiesAndSearchesTheFilesOfSeveralReports)
{
    ZRK_List<ZRK_ClsReportInfo*> list;
    Records(&list, {ids[0], ids[2]});
    ZRK_ClsClassifier classifier(&configs.config, &configs.user, nullptr, nullptr);
    ASSERT_TRUE(loader.ClassifyReports(&list, &classifier, 0));
    ASSERT_EQ(Finish(), ZRK_STATUS_COMPLETED);
    // Two reports with three files each.
    EXPECT_EQ(classifier.GetTotalFiles(), 6u);
    // Without this the search below would be refused, as the completed classification still counts
    // as running.
    loader.StopAll();

    ZRK_SearchCommand command;
    ZRK_SearchRule* rule = nullptr;
    ASSERT_TRUE(command.GetSearchRules()->AddRule(nullptr, ZRK_RULE_FILE_NAME, &rule, 0xFFFFFFFF, 0xFFFFFFFF));
    // The rule looks for file names that begin with "alice". The search still goes through all six
    // files and keeps four of them.
    rule->SetOperator(ZRK_RULE_OP_BW);
    rule->SetValue("alice");
    ZRK_SearchReport results(&configs.config, &configs.user);
    ASSERT_TRUE(loader.SearchFiles(&list, &command, &results));
    ASSERT_EQ(Finish(), ZRK_STATUS_COMPLETED);
    EXPECT_EQ(results.GetResultCount(), 4u); // alice's two files in each report
    EXPECT_EQ(results.GetTotalFiles(), 6u);
    EXPECT_EQ(TempFilesOfThisProcess(), 0u);
    Free(&list);
}

TEST_F(ReportLoader, SummaryFormatsAreCheckedByTheOperation)
{
    ZRK_List<ZRK_ClsReportInfo*> list;
    Records(&list, {ids[0]});
    zrktest::CaptureSink sink;
    // An empty file name is refused at the start, so the loader stays idle and the next call can
    // go ahead.
    EXPECT_FALSE(loader.SaveSummaryReport(&list, 0, "", 0xFFFFFFFF, 30));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::SaveSummaryReport: report file name is invalid"));
    // Format 1 passes the start and is rejected by the operation, so a caller must look at the
    // final status as well as the return value.
    ASSERT_TRUE(loader.SaveSummaryReport(&list, 1, (local + "/s.html").c_str(), 0xFFFFFFFF, 30));
    EXPECT_EQ(Finish(), ZRK_STATUS_FAILED);
    EXPECT_TRUE(
        sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportLoader::DoSaveSummaryReport: invalid summary report format - 1"));
    Free(&list);
}

TEST_F(ReportLoader, SummariesAndTopFilesOverDownloadedReports)
{
    ZRK_List<ZRK_ClsReportInfo*> list;
    Records(&list, {ids[0], ids[1], ids[2]});
    for (uint32_t format : {ZRK_REPORT_HTML, ZRK_REPORT_PDF, ZRK_REPORT_XLSX}) {
        std::string file = local + "/summary." + std::to_string(format);
        ASSERT_TRUE(loader.SaveSummaryReport(&list, format, file.c_str(), 0xFFFFFFFF, 30));
        ASSERT_EQ(Finish(), ZRK_STATUS_COMPLETED) << format;
        // Each round needs this stop, and so does the top file list after the loop.
        loader.StopAll();
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0) << format;
        // The size only shows that a document was written; its content is not checked.
        EXPECT_GT(st.st_size, 1000) << format;
    }
    ZRK_ClsFileList files(&configs.config, 4);
    ASSERT_TRUE(loader.BuildTopFileList(&list, &files));
    ASSERT_EQ(Finish(), ZRK_STATUS_COMPLETED);
    // The three reports hold nine files between them, and the list was made for four. All three
    // must still be processed, since a later report could hold a larger file.
    EXPECT_EQ(files.Count(), 4u);
    EXPECT_EQ(files.GetProcessedReports(), 3u);
    EXPECT_EQ(TempFilesOfThisProcess(), 0u);
    Free(&list);
}

TEST_F(ReportLoader, ConcurrencyAStopBetweenReportsKeepsTheWorkDone)
{
    for (int i = 0; i < 5; ++i)
        ids.push_back(Add("more", "11:00:0" + std::to_string(i)));
    ZRK_List<ZRK_ClsReportInfo*> list;
    Records(&list, ids);
    ZRK_ClsClassifier classifier(&configs.config, &configs.user, nullptr, nullptr);
    ASSERT_TRUE(loader.ClassifyReports(&list, &classifier, 0));
    // The caller polls the texts while the worker writes them.
    std::string text;
    // The loop ends at the first progress above 0, when at least one report is done, or when the
    // worker is no longer running, so it cannot spin after an early end.
    while (loader.GetProgress() == 0 && loader.GetProcessStatus() == ZRK_STATUS_RUNNING)
        text = loader.GetStatusString();
    loader.StopAll();
    EXPECT_EQ(loader.GetProcessStatus(), ZRK_STATUS_IDLE);
    // The stop sets the process status back to idle, but the text of the ended operation remains.
    // Stopping between two reports counts as success, not as failure.
    EXPECT_STREQ(loader.GetStatusString(), "Operation Successfully Completed");
    // Eight reports with three files each make 24, so fewer means that the stop took effect before
    // the end. At least 3 means that the first report's files were kept.
    EXPECT_LT(classifier.GetTotalFiles(), 24u);
    EXPECT_GE(classifier.GetTotalFiles(), 3u);
    Free(&list);
}
