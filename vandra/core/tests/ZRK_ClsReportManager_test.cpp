// The report store on real files: the reports folder, adding with the
// maximum, the cache, deletion, views, imports of uploads, the recovery after
// a crash, ids that are never given twice, and many threads at once.
#include "ReportStoreTestKit.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Error.h"
#include "report/WPQ_ReportFileReader.h"
#include "reports/ZRK_ClsReportDisplay.h"
#include "reports/ZRK_ClsReportView.h"
#include "sql/WPQ_SqlReportStore.h"
#include "sql/ZRK_SqlManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Gives each test its own scratch folder, configuration and store. The constructor only builds the
// store; a test calls Init itself, so that it can first change the settings or put files in the
// folder. Add files reports through the store, while WriteReport and Upload place files in the
// folder behind its back. Ids and FileOf read the result back.
class ReportStore : public ::testing::Test
{
  protected:
    ReportStore() : configs(dir.Path()) { Reopen(); }
    // A new store over the same folder, as after a restart.
    void Reopen()
    {
        // The old store has to be gone before the new one exists. Assigning the new pointer alone
        // would build the second store while the first still had the folder open to it.
        store.reset();
        store = std::make_unique<ZRK_ClsReportManager>(&configs.config, &configs.user, nullptr);
    }
    uint32_t Add(const std::string& label = "daily", const std::string& time = "10:00:00")
    {
        rptest::Spec spec;
        spec.label = label;
        spec.time = time;
        ZRK_ClsReport report;
        rptest::Fill(report, spec);
        // A failed add returns this start value, which no test expects, and not 0, which is the id
        // of a first report.
        uint32_t id = 0xFFFFFFFF;
        EXPECT_TRUE(store->AddReport(nullptr, &report, &id));
        return id;
    }
    // Only asks the store for the name. The file need not exist, so tests also use this for
    // reports that were deleted or not yet recovered.
    std::string FileOf(uint32_t id)
    {
        char name[4096];
        EXPECT_TRUE(store->BuildReportFileName(id, name, sizeof name));
        return name;
    }
    std::set<uint32_t> Ids()
    {
        // Without a holder GetReportIndex returns null and the walk below would crash. The ids are
        // copied into a set, so the caller can use them after the hold ends.
        ZRK_ClsReportManager::Holder hold(store.get());
        std::set<uint32_t> ids;
        for (auto* i = store->GetReportIndex()->GetHead(); i; i = i->GetNext())
            ids.insert(i->GetId());
        return ids;
    }
    // Writes a report file under a name of the folder without the store.
    std::string WriteReport(const std::string& name, const std::string& label)
    {
        rptest::Spec spec;
        spec.label = label;
        ZRK_ClsReport report;
        rptest::Fill(report, spec);
        // The name is appended as it is, so a name that begins with "../" lands in the scratch
        // root. The import test uses this to place a file outside the reports folder.
        std::string path = configs.Reports() + "/" + name;
        EXPECT_TRUE(report.Save(path.c_str(), nullptr));
        return path;
    }
    // Lets the store choose the upload name and then writes a real report under it, as a finished
    // upload would be.
    std::string Upload(const std::string& label)
    {
        char name[4096];
        EXPECT_TRUE(store->BuildUploadFileName(name, sizeof name));
        std::string path = name;
        // Only the part after the last slash is passed on, and WriteReport puts the reports folder
        // in front again. The comparison below therefore also proves that upload names lie
        // directly in that folder.
        std::string written = WriteReport(path.substr(path.rfind('/') + 1), label);
        EXPECT_EQ(written, path);
        return path;
    }

    // The order of these members matters. The configuration is built from the folder's path and
    // the store keeps working with the configuration, so the store has to be destroyed first and
    // the folder last.
    zrktest::ScratchDir dir;
    rptest::Configs configs;
    std::unique_ptr<ZRK_ClsReportManager> store;
};

} // namespace

TEST_F(ReportStore, InitFallsBackToTheReportsFolderUnderTheRoot)
{
    // No folder can be created below /proc, not even by root, so Init cannot use this setting.
    configs.user.SetReportsDir("/proc/no-such-place/reports");
    ASSERT_TRUE(store->Init());
    // Init writes the folder it fell back to into the user configuration, so later readers of the
    // setting see the folder in use.
    EXPECT_EQ(std::string(configs.user.GetReportsDir()), dir.Path() + "/reports");
    EXPECT_EQ(Add(), 0u);
    EXPECT_TRUE(rptest::Exists(dir.Path() + "/reports/report_000000.qzr"));
    char name[4096];
    // Ids are padded to at least six digits but not cut: 0 gives 000000, while 1234567 keeps all
    // seven.
    ASSERT_TRUE(store->BuildReportFileName(1234567, name, sizeof name));
    EXPECT_EQ(std::string(name), dir.Path() + "/reports/report_1234567.qzr");
}

TEST_F(ReportStore, TheMaximumDeletesTheOldestButNeverTheReportJustFiled)
{
    ASSERT_TRUE(store->Init());
    configs.user.SetMaxReportsInDatabase(3);
    for (int i = 0; i < 3; ++i)
        Add();
    // The store holds 0, 1 and 2 at the maximum of 3. Filing 3 makes four, so 0, the oldest, goes
    // together with its file.
    EXPECT_EQ(Add(), 3u);
    EXPECT_EQ(Ids(), (std::set<uint32_t>{1, 2, 3}));
    EXPECT_FALSE(rptest::Exists(FileOf(0)));
    Reopen();
    // A second store finds the same three, so the deletion reached the saved index as well as the
    // memory.
    ASSERT_TRUE(store->Init());
    EXPECT_EQ(Ids(), (std::set<uint32_t>{1, 2, 3}));

    // A report that a client sends whole is added beyond the maximum.
    ZRK_ClsReport report;
    rptest::Fill(report, rptest::Spec());
    uint32_t id = 0;
    ASSERT_TRUE(store->AddReport(0u, &report, &id));
    EXPECT_EQ(Ids(), (std::set<uint32_t>{1, 2, 3, 4}));

    // With a maximum of 0 the report just filed stays.
    configs.user.SetMaxReportsInDatabase(0);
    // Ids 1 to 4 all go here. A plain count against 0 would delete 5 too, and the caller would get
    // the id of a report that no longer exists.
    EXPECT_EQ(Add(), 5u);
    EXPECT_EQ(Ids(), (std::set<uint32_t>{5}));
    EXPECT_TRUE(rptest::Exists(FileOf(5)));
}

TEST_F(ReportStore, TheCacheKeepsTheTwoReportsLoadedLast)
{
    ASSERT_TRUE(store->Init());
    for (int i = 0; i < 9; ++i)
        Add();
    ZRK_ClsReportManager::Holder hold(store.get());
    ZRK_ClsReport* report = nullptr;
    // Loading 5, 6 and 7 in turn leaves 6 and 7 in the cache.
    for (uint32_t id : {5u, 6u, 7u})
        ASSERT_TRUE(store->GetReport(0, id, &report));
    EXPECT_EQ(report->GetUserList()->Count(), 2u); // loaded whole
    // With its file gone, 6 is only found while it is cached.
    ASSERT_EQ(unlink(FileOf(6).c_str()), 0);
    EXPECT_TRUE(store->GetReport(0, 6, &report));
    // Loading 8 pushes 6 out, although 6 was asked for just before. A hit does not renew a
    // report's place: only the order of loading counts, so 7 and 8 remain.
    ASSERT_TRUE(store->GetReport(0, 8, &report));
    zrktest::CaptureSink sink;
    EXPECT_FALSE(store->GetReport(0, 6, &report));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportLocal: Cannot load report file"));
    EXPECT_FALSE(store->GetReport(0, 99, &report));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportLocal: Invalid report ID - 99"));
    // Report 5 exists, so it is the mode 3 that is refused here and not the id.
    EXPECT_FALSE(store->GetReport(3, 5, &report));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReport: invalid reports mode - 3"));
    // Unloading a report that is not cached, here one that does not even exist, counts as success,
    // so callers need not check first.
    EXPECT_TRUE(store->UnloadReport(0, 42));
}

TEST_F(ReportStore, WhatTheStoreHandsOutNeedsAHolder)
{
    ASSERT_TRUE(store->Init());
    Add();
    zrktest::CaptureSink sink;
    ZRK_ClsReport* report = nullptr;
    ZRK_ClsReportInfo* info = nullptr;
    ZRK_ClsReportView* view = nullptr;
    ZRK_ClsReportDisplay* display = nullptr;
    uint32_t viewId = 0;
    // The pointers handed out belong to the store, and another thread could delete what they point
    // to. Each of these calls is therefore refused unless the caller holds the store for as long
    // as it uses them.
    EXPECT_FALSE(store->GetReport(0, 0, &report));
    EXPECT_FALSE(store->GetReportInfo(0, 0, &info));
    EXPECT_EQ(store->GetReportIndex(), nullptr);
    // It is the last argument that makes this call need a holder. The same call without a view
    // pointer succeeds below.
    EXPECT_FALSE(store->AddReportView(0, 0, 0, 0, "", &viewId, &view));
    EXPECT_FALSE(store->GetReportDisplay(0, &display));
    EXPECT_TRUE(
        sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReport: the caller does not hold the report store"));
    // Operations that hand out nothing need none.
    EXPECT_TRUE(store->AddReportView(0, 0, 0, 0, "", &viewId));
    EXPECT_TRUE(store->IsReportExists(0, 0));
    EXPECT_EQ(store->GetReportCount(), 1u);
    ZRK_ClsReportManager::Holder hold(store.get());
    ASSERT_TRUE(store->GetReportDisplay(0, &display));
    display->SetChartMode(2);
    ZRK_ClsReportDisplay* again = nullptr;
    // The store keeps one display per report, so the chart mode set through the first pointer is
    // seen through the second.
    ASSERT_TRUE(store->GetReportDisplay(0, &again));
    EXPECT_EQ(again->GetChartMode(), 2u);
}

TEST_F(ReportStore, DeletingRemovesRecordFileAndDisplay)
{
    ASSERT_TRUE(store->Init());
    Add();
    uint32_t id = Add();
    {
        ZRK_ClsReportManager::Holder hold(store.get());
        ZRK_ClsReportDisplay* display = nullptr;
        ASSERT_TRUE(store->GetReportDisplay(id, &display));
        // A mode other than the default 0 marks this display, so that the end of the test can tell
        // it from a fresh one.
        display->SetChartMode(3);
    }
    // The call returns true for an unknown mode, so the result alone does not prove that a report
    // was deleted. The count does.
    EXPECT_TRUE(store->DeleteReport(2, id, 1)); // unknown mode: nothing
    EXPECT_EQ(store->GetReportCount(), 2u);
    EXPECT_TRUE(store->DeleteReport(0, id, 1));
    EXPECT_FALSE(rptest::Exists(FileOf(id)));
    EXPECT_EQ(Ids(), (std::set<uint32_t>{0}));
    ZRK_ClsReportManager::Holder hold(store.get());
    ZRK_ClsReportDisplay* display = nullptr;
    // A display can be fetched for an id whose report is gone. It is a new one with mode 0, which
    // shows that the marked display went with the report.
    ASSERT_TRUE(store->GetReportDisplay(id, &display));
    EXPECT_EQ(display->GetChartMode(), 0u);
}

TEST_F(ReportStore, IdsAreNeverGivenTwice)
{
    ASSERT_TRUE(store->Init());
    Add();
    Add();
    uint32_t newest = Add();
    ASSERT_TRUE(store->DeleteReport(0, newest, 1));
    // The ids so far were 0, 1 and 2. Taking the highest remaining id plus one would give 2 again,
    // so the store has to remember the next id by itself.
    EXPECT_EQ(Add(), 3u); // not the deleted newest's id
    store->ClearAll();
    ASSERT_TRUE(store->Init());
    EXPECT_EQ(Add(), 4u);
    ASSERT_TRUE(store->DeleteAllReports());
    EXPECT_EQ(store->GetReportCount(), 0u);
    // The index file stays behind even when it lists no report.
    EXPECT_TRUE(rptest::List(configs.Reports()) == std::vector<std::string>{"report_index.qzc"});
    EXPECT_EQ(Add(), 5u);
    Reopen();
    ASSERT_TRUE(store->Init());
    // Report 5 was the only one left. After this no report file remains from which the next store
    // could infer that 5 was used, yet it must continue with 6.
    ASSERT_TRUE(store->DeleteReport(0, 5, 1));
    Reopen();
    ASSERT_TRUE(store->Init());
    EXPECT_EQ(Add(), 6u);
}

TEST_F(ReportStore, ViewsAreNumberedForTheLifeOfTheStore)
{
    ASSERT_TRUE(store->Init());
    Add("daily");
    Add("weekly");
    // Starts at 99 so that the 0 expected below must have been written by the call.
    uint32_t id = 99;
    // The filter text is in capitals and the label in small letters: the match ignores case and
    // picks report 1 alone.
    ASSERT_TRUE(store->AddReportView(0, 1, ZRK_REPORT_FILTER_LABEL, ZRK_REPORT_MATCH_EQUALS, "WEEKLY", &id));
    EXPECT_EQ(id, 0u);
    {
        ZRK_ClsReportManager::Holder hold(store.get());
        ZRK_ClsReportView* view = nullptr;
        ASSERT_TRUE(store->GetReportView(0, &view));
        EXPECT_EQ(view->GetViewId(), 0u);
        ASSERT_EQ(view->GetReports()->Count(), 1u);
        ZRK_ClsReportInfo* own = nullptr;
        ASSERT_TRUE(store->GetReportInfo(0, 1, &own));
        EXPECT_NE(view->GetReports()->GetHead()->GetValue(), own); // a clone of its own
        EXPECT_FALSE(store->GetReportView(7, &view));
    }
    ASSERT_TRUE(store->DeleteReportView(0));
    zrktest::CaptureSink sink;
    EXPECT_FALSE(store->DeleteReportView(0));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::DeleteReportView: invalid view ID - 0"));
    ASSERT_TRUE(store->AddReportView(0, 0, 0, 0, "", &id));
    // The deleted view 0 does not free its number.
    EXPECT_EQ(id, 1u);
    store->ClearAll();
    ASSERT_TRUE(store->Init());
    ASSERT_TRUE(store->AddReportView(0, 0, 0, 0, "", &id));
    // ClearAll and Init do not restart the count either, so an old view id cannot come to mean a
    // newer view.
    EXPECT_EQ(id, 2u);
    // The filter type 9 is unknown and the view is refused.
    EXPECT_FALSE(store->AddReportView(0, 1, 9, 0, "", &id));
}

TEST_F(ReportStore, ImportTakesAnUploadWholeUnderANewIdAndName)
{
    ASSERT_TRUE(store->Init());
    // Takes id 0, so that the import has to find the next free id.
    Add();
    std::string upload = Upload("imported");
    uint32_t err = 0, id = 0;
    ASSERT_TRUE(store->ImportReport(0, upload.c_str(), &err, &id));
    EXPECT_EQ(id, 1u);
    EXPECT_FALSE(rptest::Exists(upload));
    EXPECT_TRUE(rptest::Exists(FileOf(1)));
    {
        ZRK_ClsReportManager::Holder hold(store.get());
        ZRK_ClsReportInfo* info = nullptr;
        ASSERT_TRUE(store->GetReportInfo(0, 1, &info));
        EXPECT_STREQ(info->GetLabel(), "imported");
        // The record must name the final file. The upload's path would point to a file that the
        // import has just moved away.
        EXPECT_EQ(std::string(info->GetFileName()), FileOf(1));
        EXPECT_EQ(info->GetCommandId(), 0xFFFFFFFFu);
    }

    struct Case {
        const char* what;
        std::string path;
        uint32_t err;
    };
    std::string truncated = Upload("cut");
    // The name stays that of a proper upload, so the path is accepted and the import fails only
    // when it loads the contents.
    ASSERT_EQ(truncate(truncated.c_str(), 100), 0);
    std::string foreign = Upload("foreign");
    rptest::WriteText(foreign, "this is not a report\n");
    std::string outside = dir.Path() + "/upload_0123456789abcdef.qzr";
    WriteReport("../upload_0123456789abcdef.qzr", "outside");
    // The error shows how far each import got. A good name with bad contents gives
    // ZRK_ERR_REPORT_NOT_LOADED. A wrong name or place gives ZRK_ERR_UNSAFE_PATH, and so does an
    // upload name with no file behind it.
    std::vector<Case> cases = {
        {"truncated", truncated, ZRK_ERR_REPORT_NOT_LOADED},
        {"not a report", foreign, ZRK_ERR_REPORT_NOT_LOADED},
        {"outside the folder", outside, ZRK_ERR_UNSAFE_PATH},
        {"a stored report", FileOf(0), ZRK_ERR_UNSAFE_PATH},
        {"the index", configs.Reports() + "/report_index.qzc", ZRK_ERR_UNSAFE_PATH},
        {"through ..", configs.Reports() + "/../upload_0123456789abcdef.qzr", ZRK_ERR_UNSAFE_PATH},
        {"gone", configs.Reports() + "/upload_00000000000000ff.qzr", ZRK_ERR_UNSAFE_PATH},
    };
    for (const Case& c : cases) {
        // Cleared for each case, or the code left by the case before could satisfy the check.
        err = 0;
        EXPECT_FALSE(store->ImportReport(0, c.path.c_str(), &err, &id)) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
    }
    EXPECT_EQ(Ids(), (std::set<uint32_t>{0, 1}));
    // A refused path leaves its file alone, be it a stored report or a file outside the folder.
    EXPECT_TRUE(rptest::Exists(FileOf(0)));
    EXPECT_TRUE(rptest::Exists(outside));
}

TEST_F(ReportStore, ConcurrencyTwoImportsNeverShareAnIdOrAFile)
{
    ASSERT_TRUE(store->Init());
    std::string a = Upload("a"), b = Upload("b");
    uint32_t ids[4] = {}, errs[4] = {};
    int ok[4] = {};
    // Two uploads imported at once, each of them twice.
    std::vector<std::thread> threads;
    std::string paths[4] = {a, b, a, b};
    // The index is captured by value because the loop goes on changing it. Each thread writes only
    // its own slots, so the arrays need no lock, and they outlive the threads, which are joined
    // below.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { ok[i] = store->ImportReport(0, paths[i].c_str(), &errs[i], &ids[i]); });
    for (auto& t : threads)
        t.join();
    // Threads 0 and 2 import the same file. Either may win, so only the sum is fixed.
    EXPECT_EQ(ok[0] + ok[2], 1);
    EXPECT_EQ(ok[1] + ok[3], 1);
    EXPECT_EQ(store->GetReportCount(), 2u);
    std::set<std::string> labels;
    ZRK_ClsReportManager::Holder hold(store.get());
    for (auto* i = store->GetReportIndex()->GetHead(); i; i = i->GetNext()) {
        labels.insert(i->GetValue()->GetLabel());
        EXPECT_EQ(std::string(i->GetValue()->GetFileName()), FileOf(i->GetId()));
        ZRK_ClsReport loaded;
        // Loads the file itself and compares it with its record. Had the two imports swapped or
        // overwritten files, the index alone could still look right.
        ASSERT_TRUE(loaded.Load(i->GetValue()->GetFileName(), 1));
        EXPECT_STREQ(loaded.GetLabel(), i->GetValue()->GetLabel());
    }
    EXPECT_EQ(labels, (std::set<std::string>{"a", "b"}));
}

TEST_F(ReportStore, InitAddsBackAReportFileTheIndexDoesNotList)
{
    ASSERT_TRUE(store->Init());
    Add("first");
    Add("second");
    // A crash after the report file was written, before the index was saved.
    WriteReport("report_000002.qzr", "third");
    // Without the padding this is not the name the store gives to report 2, so the file must be
    // left out.
    WriteReport("report_2.qzr", "not the store's name");
    Reopen();
    zrktest::CaptureSink sink;
    ASSERT_TRUE(store->Init());
    EXPECT_EQ(Ids(), (std::set<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_WARNING, "report file added back to the index - " + FileOf(2)));
    {
        ZRK_ClsReportManager::Holder hold(store.get());
        ZRK_ClsReportInfo* info = nullptr;
        ASSERT_TRUE(store->GetReportInfo(0, 2, &info));
        EXPECT_STREQ(info->GetLabel(), "third");
        // The count comes from the contents of the file, so the record is rebuilt from the report
        // and not just from its name.
        EXPECT_EQ(info->GetTotalFiles(), 3u);
    }
    // The next id moves past the recovered one. Giving 2 again would overwrite the file just added
    // back.
    EXPECT_EQ(Add(), 3u);
    Reopen();
    ASSERT_TRUE(store->Init()); // the recovered record was saved
    EXPECT_EQ(Ids(), (std::set<uint32_t>{0, 1, 2, 3}));
}

TEST_F(ReportStore, InitDropsRecordsWhoseFileIsMissingOrDamaged)
{
    ASSERT_TRUE(store->Init());
    Add();
    Add();
    Add();
    ASSERT_EQ(unlink(FileOf(1).c_str()), 0);
    ASSERT_EQ(truncate(FileOf(2).c_str(), 200), 0);
    Reopen();
    zrktest::CaptureSink sink;
    ASSERT_TRUE(store->Init());
    EXPECT_EQ(Ids(), (std::set<uint32_t>{0}));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_WARNING, "report 1 is dropped from the index"));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_WARNING, "report 2 is dropped from the index"));
    // Report 2 is warned about twice: its record is dropped, and its file, no longer listed,
    // cannot be read back either.
    EXPECT_TRUE(
        sink.Contains(ZRK_LEVEL_WARNING, "report file cannot be read and stays out of the index - " + FileOf(2)));
    EXPECT_TRUE(rptest::Exists(FileOf(2))); // a damaged file is never deleted
    // Not 2, although that record is gone, so the damaged file that was kept is not overwritten.
    EXPECT_EQ(Add(), 3u);
}

TEST_F(ReportStore, ConcurrencyInitChecksTheFilesOfALargeStoreOnSeveralThreads)
{
    ASSERT_TRUE(store->Init());
    // The seconds run from 10 to 59 and start over at report 50, which keeps them at two digits.
    for (int i = 0; i < 80; ++i)
        Add("r", "10:00:" + std::to_string(10 + i % 50));
    // The damaged files are spread over the whole range and not side by side, so the check of one
    // stretch of ids cannot find them all.
    for (uint32_t id : {3u, 41u, 77u})
        ASSERT_EQ(truncate(FileOf(id).c_str(), 100), 0);
    Reopen();
    ASSERT_TRUE(store->Init());
    std::set<uint32_t> ids = Ids();
    // 80 filed less 3 damaged.
    EXPECT_EQ(ids.size(), 77u);
    for (uint32_t id : {3u, 41u, 77u})
        EXPECT_EQ(ids.count(id), 0u) << id;
}

TEST_F(ReportStore, ADamagedIndexIsRebuiltFromTheReportFiles)
{
    ASSERT_TRUE(store->Init());
    Add("a");
    Add("b");
    std::string index = configs.Reports() + "/report_index.qzc";
    ASSERT_EQ(truncate(index.c_str(), 30), 0);
    Reopen();
    zrktest::CaptureSink sink;
    ASSERT_TRUE(store->Init());
    EXPECT_EQ(Ids(), (std::set<uint32_t>{0, 1}));
    EXPECT_TRUE(sink.Contains(ZRK_LEVEL_WARNING, "the report index is damaged"));
    // The damaged index is put aside under a new name and not lost.
    EXPECT_TRUE(rptest::Exists(index + ".damaged"));
    // With the old index unreadable, the next id follows from the report files: 1 is the highest.
    EXPECT_EQ(Add(), 2u);
}

TEST_F(ReportStore, InitRemovesUnfinishedUploadsAndWrites)
{
    ASSERT_TRUE(configs.user.GetReportsDir()[0]);
    // Init has not run yet, so the test has to create the folder itself.
    system(("mkdir -p '" + configs.Reports() + "'").c_str());
    for (const char* name : {"upload_0123456789abcdef.qzr", "upload_0123456789abcdef.qzr.part.1.2",
                             ".report_000004.qzr.Ab12Cd", ".import_7.qzr", "report_index.qzc.staged.7"})
        rptest::WriteText(configs.Reports() + "/" + name, "partial");
    rptest::WriteText(configs.Reports() + "/notes.txt", "kept");
    ASSERT_TRUE(store->Init());
    // Files with names the store does not know are kept. An upload that was never imported goes
    // even without a ".part" in its name, so it does not outlive a restart. Init also writes no
    // index while there are no reports.
    EXPECT_EQ(rptest::List(configs.Reports()), (std::vector<std::string>{"notes.txt"}));
}

TEST_F(ReportStore, ConcurrencyTwoWritersAndFiveReaders)
{
    ASSERT_TRUE(store->Init());
    // Far above the 16 reports filed, so none is deleted for the maximum and the full set can be
    // expected at the end.
    configs.user.SetMaxReportsInDatabase(1000);
    constexpr int kPerWriter = 8;
    std::atomic<bool> writing{true};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back([&, w] {
            rptest::Spec spec;
            spec.host = "writer-" + std::to_string(w);
            for (int i = 0; i < kPerWriter; ++i) {
                // One digit follows the fixed 0, so the time stays well formed only while
                // kPerWriter is at most 10.
                spec.time = "10:00:0" + std::to_string(i);
                ZRK_ClsReport report;
                rptest::Fill(report, spec);
                uint32_t id = 0;
                if (!store->AddReport(nullptr, &report, &id)) ++failures;
            }
        });
    for (int r = 0; r < 5; ++r)
        threads.emplace_back([&, r] {
            while (writing.load()) {
                uint32_t viewId = 0;
                {
                    // One hold covers the index, its head and the loaded report, so a writer
                    // cannot change them between the calls.
                    ZRK_ClsReportManager::Holder hold(store.get());
                    ZRK_ConfigObj obj("ReportIndexObj");
                    if (!store->GetReportIndex()->Serialize(0, &obj)) ++failures;
                    ZRK_ClsReportInfo* head = nullptr;
                    ZRK_ClsReport* report = nullptr;
                    // GetHeadItem fails while nothing has been filed yet. That is no failure, and
                    // the rest is then skipped.
                    if (store->GetReportIndex()->GetHeadItem(&head) &&
                        (!store->GetReport(0, head->GetReportId(), &report) || report->GetTotalFiles() != 3))
                        ++failures;
                }
                // Added outside a hold, so the writers can get in between the steps. The view
                // stays valid meanwhile because only this reader knows its id.
                if (!store->AddReportView(0, 0, 0, 0, "", &viewId)) ++failures;
                {
                    ZRK_ClsReportManager::Holder hold(store.get());
                    ZRK_ClsReportView* view = nullptr;
                    ZRK_ConfigObj obj("ViewObj");
                    // The five readers use the modes 0, 1, 2, 0 and 1.
                    if (!store->GetReportView(viewId, &view) || !view->AnalyzeReports(nullptr, r % 3) ||
                        !view->Serialize(&obj))
                        ++failures;
                }
                if (!store->DeleteReportView(viewId)) ++failures;
                // Drops report 0 from the cache, so that the next request for it has to read the
                // file again while others work.
                store->UnloadReport(0, 0);
            }
        });
    // The writers are joined first and the flag is lowered after them. Joining a reader earlier
    // would wait for ever, because readers loop until the flag falls.
    threads[0].join();
    threads[1].join();
    writing = false;
    for (size_t i = 2; i < threads.size(); ++i)
        threads[i].join();
    EXPECT_EQ(failures.load(), 0);
    std::set<uint32_t> expected;
    // Two writers of 8 give the ids 0 to 15. Which writer got which id is open, so only the set is
    // compared.
    for (uint32_t id = 0; id < 2 * kPerWriter; ++id)
        expected.insert(id);
    EXPECT_EQ(Ids(), expected);
    Reopen();
    ASSERT_TRUE(store->Init());
    EXPECT_EQ(Ids(), expected);
}

TEST_F(ReportStore, DatabaseReportsAreReadAndDeletedThroughOdbc)
{
    ASSERT_TRUE(store->Init());
    ZRK_ClsReportManager::Holder hold(store.get());
    ZRK_ClsReport* report = nullptr;
    zrktest::CaptureSink sink;
    // Mode 1 reads from the database, and no data source is set yet.
    EXPECT_FALSE(store->GetReport(1, 1, &report));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportSql: SQL Database is not configured"));

    char source[4096];
    ASSERT_TRUE(ZRK_SqlManager::BuildDefaultDataSource(dir.Path().c_str(), source, sizeof source));
    configs.user.SetEnableOdbc(1);
    configs.user.SetOdbcDataSource(source);
    uint32_t id = 0;
    {
        // The test's own connection lives only in this block, so it is closed before the store
        // opens the database.
        ZRK_SqlManager db(&configs.config, &configs.user, nullptr);
        char err[1024];
        ASSERT_TRUE(db.Connect(source, nullptr, nullptr, err, sizeof err)) << err;
        rptest::Spec spec;
        spec.label = "in the database";
        ZRK_ClsReport made;
        rptest::Fill(made, spec);
        ASSERT_TRUE(WPQ_SqlReportStore(&db).SaveReport(&made, 0, 0xFFFFFFFF, &id)) << db.GetLastError();
    }
    ASSERT_TRUE(store->GetReport(1, id, &report));
    EXPECT_STREQ(report->GetLabel(), "in the database");
    EXPECT_EQ(report->GetResultsModule()->GetTotalFiles(), 3u);
    ZRK_ClsReport* again = nullptr;
    ASSERT_TRUE(store->GetReport(1, id, &again));
    // The same pointer twice means that the second call did not load the report again.
    EXPECT_EQ(again, report); // from the cache
    ASSERT_TRUE(store->DeleteReport(1, id, 1));
    // Clears any cached copy, so that the load below has to ask the database and finds the row
    // gone.
    ASSERT_TRUE(store->UnloadReport(1, id));
    EXPECT_FALSE(store->GetReport(1, id, &report));
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "ZRK_ClsReportManager::GetReportSql: Cannot load SQL database report."));
}
