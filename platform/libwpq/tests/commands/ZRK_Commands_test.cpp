// Commands: performance rules, name tables, flags, inputs, the command list
// and its lookups, exclusion sets, and round trips of commands through
// configuration objects and XML files.
#include "RuleTestTree.h"
#include "ZRK_ConfigImageSink.h"
#include "ZRK_ConfigIndex.h"
#include "commands/ZRK_ClsCommandList.h"
#include "commands/ZRK_ExcludeDirs.h"
#include "commands/ZRK_SearchCommand.h"
#include "rules/ZRK_SearchRuleFactory.h"
#include "run/ZRK_ProcessOp.h"
#include "size/ZRK_SizeCommand.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Takes the tree route, Serialize into a ZRK_ConfigObj and then SaveToBuffer, so that two commands
// can be compared field for field with one vector comparison. The checks are EXPECT and not ASSERT
// because a fatal gtest assertion returns void and cannot stand in a function that returns a
// value; after a failure the caller still gets whatever the vector holds.
std::vector<uint8_t> Image(WPQ_Command& command)
{
    ZRK_ConfigObj object("Command");
    EXPECT_TRUE(command.Serialize(&object));
    std::vector<uint8_t> image;
    uint32_t err = 0;
    EXPECT_TRUE(object.SaveToBuffer(image, &err)) << err;
    return image;
}

// Hostile texts: markup characters, quotes, bytes that are not UTF-8.
const char* const kName = "Q&A <draft> \"quoted\" 'single' \xff\xfe caf\xc3\xa9";

// Gives the command settings that a round trip or copy could lose. Where the defaults are known
// from the tests below, the value here differs: report levels 5 against 3, show users 0 against 1,
// last task 41 against 0xFFFFFFFF. A new field belongs here too, or the image comparisons will
// compare its default with itself. A failed ASSERT leaves this helper but not the test that called
// it.
void FillEverything(ZRK_ClsCommand& c)
{
    ASSERT_TRUE(c.SetName(kName));
    ASSERT_TRUE(c.SetShortcut("Ctrl+Shift+<"));
    c.SetDeleteCommandAfterFinish(1);
    ASSERT_TRUE(c.AddExcludeDir("/data/tmp & cache"));
    ASSERT_TRUE(c.AddExcludeDir("/data/*/.git"));
    c.SetProcessMode(ZRK_PROCESS_ZIP_COPY);
    c.SetDirScanThreads(7);
    c.SetDirScanMode(2);
    c.SetSortingMode(3);
    c.SetDscMode(1);
    c.SetReportLevels(5);
    c.SetFilesPerClass(250);
    c.SetStreamCount(6);
    c.SetPerfMode(WPQ_PERF_LOW);
    c.SetLastTaskId(41);
    c.SetLastReportId(42);
    // Above 2147483647, so a count that passes through a signed 32-bit number on its way to a file
    // and back would come out negative.
    c.SetTotalFiles(4000000000u);
    // Needs 48 bits; a total cut to 32 bits would come back as 0xFFFFFFFF. The configuration round
    // trip reads this value back by itself for that reason.
    c.SetTotalSpace(0xFFFFFFFFFFFFull);
    ASSERT_TRUE(c.SetLastStartDate("2026/12/14"));
    ASSERT_TRUE(c.SetLastStartTime("13:45:00"));
    c.SetShowUsers(0);
    c.SetSaveReport(1);
    c.SetSaveReportFormat(6);
    ASSERT_TRUE(c.SetSaveReportFile("/reports/<weekly> & \"all\".pdf"));
    c.SetSendReport(1);
    // Code 11 has no name in the report format table, whose names end at 6 (PDF). The field is
    // filled with the number as it stands.
    c.SetSendReportFormat(11);
    ASSERT_TRUE(c.SetSendReportAddress("ops&admins@example.org"));
    ASSERT_TRUE(c.GetSendReportOptions()->SetSubject("Report <%s> & \xe2\x82\xac"));
    c.GetSendReportOptions()->SetFlags(3);
    c.SetReportHistory(12);
    c.SetExportLevels(4);
    c.SetExportPerLevel(33);
    ASSERT_TRUE(c.SetReportTitle(kName));
    ASSERT_TRUE(c.SetActionValue("/archive/out dir"));
    ASSERT_TRUE(c.SetPluginName("Types & Sizes"));
    ASSERT_TRUE(c.SetHostName("host-\xc3\xa9"));
    c.GetCopyCommand()->SetCopyMetaData(ZRK_COPY_OWNER | ZRK_COPY_VERIFY);
    // The embedded copy command has a performance mode of its own. It differs from the LOW set on
    // the outer command above, so a mix-up of the two while writing or reading changes the image.
    c.GetCopyCommand()->SetPerfMode(WPQ_PERF_MEDIUM);
    ASSERT_TRUE(c.GetCopyCommand()->SetDestDir("/dest/<x>"));
    ASSERT_TRUE(c.GetCopyCommand()->AddInputDir("/copy/in"));
    c.GetDelCommand()->SetWipe(1);
    c.GetDelCommand()->SetWipeMode(3);
    ASSERT_TRUE(c.AddInputDir("/data/\"projects\""));
    ASSERT_TRUE(c.AddInput(WPQ_INPUT_FILE, "/data/file & more.txt"));
    // One rule of every kind, some nested, with hostile values.
    ZRK_SearchRuleList* rules = c.GetSearchRules();
    rules->SetRuleLogic(0);
    ZRK_SearchRule* nested = nullptr;
    // The nested list is created first because the loop below uses it as the target for half of
    // the rules. The cast to ZRK_SearchRuleList relies on ZRK_RULE_NESTED producing an object of
    // that class.
    ASSERT_TRUE(rules->AddRule(nullptr, ZRK_RULE_NESTED, &nested, 0xFFFFFFFF, 0xFFFFFFFF));
    static_cast<ZRK_SearchRuleList*>(nested)->SetNegative(1);
    // The factory's own list of kinds drives the loop, so a rule kind added to the factory is
    // covered by the round trips without a change here.
    ZRK_SearchRuleFactory factory(nullptr, 1);
    uint32_t n = 0;
    // n counts positions in the factory's list and advances in the loop header, so the skipped
    // nested kind still uses up a number. The values below derive from n, which makes neighbouring
    // rules differ and exposes a swapped order.
    for (auto* item = factory.GetRuleList()->GetHead(); item; item = item->GetNext(), ++n) {
        uint32_t kind = item->GetValue()->kind;
        if (kind == ZRK_RULE_NESTED) continue;
        ZRK_SearchRule* rule = nullptr;
        // Odd positions go to the top list and even ones to the nested list: n = 0 lands in
        // nested, n = 1 in rules. Both levels therefore have content to carry.
        ZRK_SearchRuleList* target = (n % 2) ? rules : static_cast<ZRK_SearchRuleList*>(nested);
        ASSERT_TRUE(target->AddRule(&factory, kind, &rule, 0xFFFFFFFF, 0xFFFFFFFF)) << kind;
        rule->SetRuleName("r&<\"\xff");
        // Keeps the operator within 0 to 22; position 25, for instance, would give operator 2. The
        // operator is not matched to the rule kind, as these rules are stored and compared but not
        // evaluated here.
        rule->SetOperator(n % 23);
        rule->SetValue(kName);
        rule->SetValue2("to <b>");
        // The ull suffix makes the product 64 bits wide. Position 5 gives 5000015.
        rule->SetNumber1(n * 1000003ull);
        // Counts down from the largest 64-bit value: position 0 gives 18446744073709551615,
        // position 1 one less. Such numbers do not survive a detour through a signed 64-bit
        // integer or a double.
        rule->SetNumber2(~0ull - n);
        rule->SetUnits(n % 4);
        rule->SetFlags(n % 3);
    }
}

} // namespace

// SetPerfMode is called through the base class and must pick the delays of the concrete kind.
// Classification and size commands share one pair of delays, copy, delete and search commands the
// other. The table differs between the two groups in one place, the file delay of mode 1: 1 for
// the first group and 5 for the second.
TEST(CommandPerformance, ModesSetDelaysByKind)
{
    // The cls columns hold what the classification and size commands must report, the other
    // columns what the remaining three must report. Mode 7 stands for a code without a name: it is
    // kept as given, yields no delays and is called INV.
    struct Case {
        uint32_t mode;
        uint32_t clsFile, clsBlock, otherFile, otherBlock;
        const char* name;
    } cases[] = {
        {0, 0, 0, 0, 0, "FULL"},
        {1, 1, 1, 5, 1, "MEDIUM"},
        {2, 50, 20, 50, 20, "LOW"},
        {7, 0, 0, 0, 0, "INV"},
    };
    for (const Case& c : cases) {
        ZRK_ClsCommand cls;
        ZRK_SizeCommand size;
        ZRK_CopyCommand copy;
        ZRK_DelCommand del;
        ZRK_SearchCommand search;
        // Start from delays that no row expects. Without this, the zeros wanted for modes 0 and 7
        // could be mere initial values instead of proof that SetPerfMode overwrites both delays.
        cls.SetFileDelay(9);
        copy.SetBlockDelay(9);
        std::vector<WPQ_Command*> all = {&cls, &size, &copy, &del, &search};
        for (WPQ_Command* command : all)
            command->SetPerfMode(c.mode);
        // The casts give the braced list a single element type; pointers to two different command
        // classes would leave the compiler unable to deduce one.
        for (WPQ_Command* command : {static_cast<WPQ_Command*>(&cls), static_cast<WPQ_Command*>(&size)}) {
            EXPECT_EQ(command->GetPerfMode(), c.mode);
            EXPECT_EQ(command->GetFileDelay(), c.clsFile) << c.mode;
            EXPECT_EQ(command->GetBlockDelay(), c.clsBlock) << c.mode;
        }
        for (WPQ_Command* command :
             {static_cast<WPQ_Command*>(&copy), static_cast<WPQ_Command*>(&del), static_cast<WPQ_Command*>(&search)}) {
            EXPECT_EQ(command->GetPerfMode(), c.mode);
            EXPECT_EQ(command->GetFileDelay(), c.otherFile) << c.mode;
            EXPECT_EQ(command->GetBlockDelay(), c.otherBlock) << c.mode;
        }
        EXPECT_STREQ(WPQ_Command::GetPerfModeName(c.mode), c.name);
    }
}

// The settings every kind of command shares live once, in WPQ_Command: each
// kind keeps its own defaults, a text that does not fit is refused and leaves
// the field as it was, copies take them, and the serialised forms of the
// commands that store them carry them under the same keys.
TEST(CommandSharedSettings, DefaultsRefusalsCopiesAndKeys)
{
    ZRK_ClsCommand cls;
    ZRK_SizeCommand size;
    ZRK_SearchCommand search;
    EXPECT_EQ(cls.GetReportLevels(), 3u);
    EXPECT_EQ(cls.GetShowUsers(), 1);
    // The two kinds disagree on their value before any run: the classification command starts at
    // 0xFFFFFFFF, the size command at 0. Code that tests for "no last task" cannot use one number
    // for both.
    EXPECT_EQ(cls.GetLastTaskId(), 0xFFFFFFFFu);
    EXPECT_STREQ(cls.GetReportTitle(), "File Classification Report");
    EXPECT_EQ(size.GetReportLevels(), 0u);
    EXPECT_EQ(size.GetLastTaskId(), 0u);
    EXPECT_EQ(search.GetLastReportId(), 0xFFFFFFFFu);

    // With its terminating zero this text needs ZRK_PATH_SIZE + 1 bytes, one more than a buffer of
    // that size can hold.
    const std::string tooLong(ZRK_PATH_SIZE, 'x');
    for (WPQ_Command* command :
         {static_cast<WPQ_Command*>(&cls), static_cast<WPQ_Command*>(&size), static_cast<WPQ_Command*>(&search)}) {
        // Valid texts go in first, so the refusals below can show that the old text is still there
        // and was neither cleared nor overwritten with a shortened one.
        ASSERT_TRUE(command->SetSaveReportFile("/reports/weekly.html"));
        ASSERT_TRUE(command->SetSendReportAddress("ops@example.org"));
        command->SetSaveReport(1);
        command->SetSaveReportFormat(0);
        EXPECT_EQ(command->SetSaveReportFile(tooLong.c_str()), 0);
        EXPECT_EQ(command->SetSendReportAddress(tooLong.c_str()), 0);
        EXPECT_EQ(command->SetReportTitle(tooLong.c_str()), 0);
        EXPECT_STREQ(command->GetSaveReportFile(), "/reports/weekly.html") << "a refused text changes nothing";
        EXPECT_STREQ(command->GetSendReportAddress(), "ops@example.org");
    }
    EXPECT_STREQ(cls.GetReportTitle(), "File Classification Report");

    // Copied after the loop has changed size, so the values found in the copy come from the source
    // and not from the defaults of the class.
    ZRK_SizeCommand copy(size);
    EXPECT_STREQ(copy.GetSaveReportFile(), "/reports/weekly.html");
    EXPECT_EQ(copy.GetSaveReport(), 1);
    for (WPQ_Command* command : {static_cast<WPQ_Command*>(&cls), static_cast<WPQ_Command*>(&size)}) {
        ZRK_ConfigObj object("Command");
        ASSERT_TRUE(command->Serialize(&object));
        char text[ZRK_PATH_SIZE] = "";
        uint32_t flag = 0;
        EXPECT_TRUE(object.GetField("SaveReportFile", text, sizeof text));
        EXPECT_STREQ(text, "/reports/weekly.html");
        EXPECT_TRUE(object.GetField("SaveReport", &flag));
        EXPECT_EQ(flag, 1u);
        EXPECT_TRUE(object.GetField("SendReportAddress", text, sizeof text));
        EXPECT_STREQ(text, "ops@example.org");
    }
}

// Every kind of command, reached through its base, images the same with or
// without a tree: each class's own parts are written by its sink form.
TEST(CommandSerialForms, ImageWithoutATreeIsTheImageOfTheTree)
{
    ZRK_ClsCommand cls;
    FillEverything(cls);
    ZRK_SizeCommand size;
    ASSERT_TRUE(size.AddInputDir("/data/size"));
    ASSERT_TRUE(size.GetSendReportOptions()->SetSubject("sizes"));
    ZRK_CopyCommand copy;
    ASSERT_TRUE(copy.SetDestDir("/dest"));
    ASSERT_TRUE(copy.AddExcludeDir("/data/skip"));
    ZRK_DelCommand del;
    del.SetWipe(1);
    ZRK_SizeAction action;
    // Gives the size command an entry in its action list, so that both ways of writing it have
    // more than inputs and shared settings to agree on.
    ASSERT_TRUE(size.GetActionList()->AddAction(action, nullptr));
    struct Case {
        const char* what;
        WPQ_Command* command;
    } cases[] = {{"classification", &cls}, {"size", &size}, {"copy", &copy}, {"delete", &del}};
    // Serialize has two forms, one filling a tree and one feeding a sink. Both are called through
    // WPQ_Command, so a class that overrides one and not the other shows up as a difference
    // between the images.
    for (const Case& c : cases) {
        ZRK_ConfigObj tree("Command");
        ASSERT_TRUE(c.command->Serialize(&tree)) << c.what;
        std::vector<uint8_t> want, direct;
        uint32_t err = 0;
        ASSERT_TRUE(tree.SaveToBuffer(want, &err)) << c.what;
        // The sink writes into direct, and the root name must equal the tree's, since it is part
        // of what is compared. The images are compared after Finish has reported success.
        ZRK_ConfigImageSink sink(direct, "Command");
        ASSERT_TRUE(c.command->Serialize(sink)) << c.what;
        ASSERT_TRUE(sink.Finish(&err)) << c.what;
        EXPECT_TRUE(direct == want) << c.what;
        // Equal images alone would not notice a part that both forms leave out. Looking up
        // "Inputs" in the tree rules that out for the inputs.
        EXPECT_TRUE(tree.IsFieldExists("Inputs")) << c.what << ": the kind's own parts are missing";
    }
}

TEST(CommandNames, TablesAndInvalidCodes)
{
    // Codes 0 to 6 have names; 7 to 11 must give "INV" instead of reading past the table. The
    // index in this array is the code, so the order of the entries is part of the check.
    const char* formats[] = {"HTML", "TEXT", "CSV", "QZR", "SQL", "XML", "PDF", "INV", "INV", "INV", "INV", "INV"};
    for (uint32_t f = 0; f < 12; ++f)
        EXPECT_STREQ(WPQ_Command::GetReportFormatName(f), formats[f]) << f;
    const char* modes[] = {"CLASSIFY", "LINK",     "COPY",     "MOVE", "MOVE-AND-LINK", "EXECUTE", "DELETE",
                           "ZIP",      "ZIP-COPY", "ZIP-MOVE", "INV"};
    ZRK_ClsCommand c;
    for (uint32_t m = 0; m < 11; ++m) {
        // The name is derived from the mode stored in the command, so it has to be set before each
        // lookup. Mode 10 is the first one past ZIP-MOVE and must come out as "INV".
        c.SetProcessMode(m);
        EXPECT_STREQ(c.GetProcessModeName(), modes[m]) << m;
    }
}

// The options of a copy share one word of bits. The getters for single options return the masked
// bit and not 1: GetVerify gives 0x80, IsCompressedCopy 0x400, GetShowProgress 0x40. Callers may
// test them for zero but must not compare them with 1.
TEST(CopyCommandFlags, BitsAndAdminRights)
{
    ZRK_CopyCommand copy;
    copy.SetCopyMetaData(0x5);
    // Setting the option adds its bit to what is there, 0x5 | 0x80 = 0x85, and clearing it brings
    // back 0x5. The other bits must come through both steps.
    copy.SetVerify(1);
    EXPECT_EQ(copy.GetCopyMetaData(), 0x85u);
    EXPECT_EQ(copy.GetVerify(), 0x80u);
    copy.SetVerify(0);
    EXPECT_EQ(copy.GetCopyMetaData(), 0x5u);
    copy.SetCompressedCopy(1);
    EXPECT_EQ(copy.IsCompressedCopy(), 0x400u);
    // SetCopyMetaData replaces the whole word, so the 0x400 set a moment ago is lost.
    // AddMetaDataFlags below adds to the word instead.
    copy.SetCopyMetaData(0x1);
    EXPECT_EQ(copy.IsCompressedCopy(), 0u);
    copy.AddMetaDataFlags(0x40);
    EXPECT_EQ(copy.GetShowProgress(), 0x40u);
    // The bits 0x20, 0x8 and 0x2 each ask for administrator rights on their own. 0x4C5 is 0x400 +
    // 0x80 + 0x40 + 0x4 + 0x1 and contains none of the three, so it must not ask for them.
    struct Case {
        uint32_t flags;
        int admin;
    } cases[] = {{0x20, 1}, {0x8, 1}, {0x2, 1}, {0x4C5, 0}, {0x1 | 0x4 | 0x80 | 0x400, 0}};
    ZRK_ClsCommand cls;
    for (const Case& c : cases) {
        // The flags are set on the embedded copy command but read through the classification
        // command, which has to pass both questions on to it.
        cls.GetCopyCommand()->SetCopyMetaData(c.flags);
        EXPECT_EQ(cls.AreAdminPrivilegesRequired(), c.admin) << c.flags;
        EXPECT_EQ(cls.GetCopyMetaData(), c.flags);
    }
}

TEST(CommandInputs, CountsDuplicatesAndLimits)
{
    ZRK_DelCommand del;
    // Type 0 counts as a directory and any other type used here as a file: /a and /c make two
    // directories, /b with type 1 and /d with the odd type 7 make two files.
    WPQ_Command::AddInput(del.GetInputs(), 0, "/a");
    WPQ_Command::AddInput(del.GetInputs(), 1, "/b");
    WPQ_Command::AddInput(del.GetInputs(), 0, "/c");
    WPQ_Command::AddInput(del.GetInputs(), 7, "/d");
    // Both counters start at a wrong value, so a call that returned success without writing them
    // would be caught.
    uint32_t dirs = 9, files = 9;
    EXPECT_TRUE(del.GetInputCounts(&dirs, &files));
    EXPECT_EQ(dirs, 2u);
    EXPECT_EQ(files, 2u);
    ZRK_ClsCommand cls;
    EXPECT_TRUE(cls.AddInputDir("/same"));
    // Adding a path twice succeeds and leaves two entries. Whoever wants unique inputs has to ask
    // IsInputExists first, which compares the type as well as the path.
    EXPECT_TRUE(cls.AddInputDir("/same"));
    EXPECT_EQ(cls.GetInputs()->Count(), 2u);
    EXPECT_EQ(cls.GetInputs()->GetTail()->GetValue(), 0u);
    std::string tooLong(ZRK_PATH_SIZE, 'p');
    EXPECT_FALSE(cls.AddInputDir(tooLong.c_str())) << "a path that does not fit is refused, never cut";
    EXPECT_FALSE(cls.SetActionValue(tooLong.c_str()));
    EXPECT_FALSE(cls.SetName(std::string(ZRK_NAME_SIZE, 'n').c_str()));
    EXPECT_TRUE(WPQ_Command::IsInputExists(cls.GetInputs(), 0, "/same"));
    EXPECT_FALSE(WPQ_Command::IsInputExists(cls.GetInputs(), 1, "/same"));
    char text[ZRK_NAME_SIZE];
    // The limit of 2 is a number of inputs, not of characters. Of the four inputs two are named
    // and the rest become "...".
    EXPECT_TRUE(WPQ_Command::BuildInputDescription(del.GetInputs(), 2, text, sizeof text));
    EXPECT_STREQ(text, "/a; /b; ...");
    // A path that begins with two slashes marks a network location; the one entry is enough for
    // the whole command to count as using the network, although /same is local.
    cls.AddInputDir("//nas/share/x");
    EXPECT_EQ(cls.IncludesNetworkLocations(), 1);
    ZRK_ClsCommand fresh;
    // The guessed name uses the last part of the path. The closing slash must be ignored, or that
    // part would be empty instead of "media".
    fresh.AddInputDir("/srv/media/");
    EXPECT_TRUE(fresh.GuessCommandName(text, sizeof text));
    EXPECT_STREQ(text, "Classify media");
    EXPECT_EQ(fresh.IncludesNetworkLocations(), 0);
    // Stores the task number and stamps the start of the run. The date itself depends on the
    // clock, so the test checks its length, 10 characters as in 2026/12/14.
    fresh.UpdateTaskData(17);
    EXPECT_EQ(fresh.GetLastTaskId(), 17u);
    EXPECT_EQ(strlen(fresh.GetLastStartDate()), 10u);
}

TEST(CommandCopies, AreDeepAndIndependent)
{
    // Allocated on the heap so that it can be destroyed in the middle of the test, while the three
    // copies made from it live on.
    auto* source = new ZRK_ClsCommand();
    FillEverything(*source);
    ZRK_ClsCommand copy(*source);
    ZRK_ClsCommand assigned;
    assigned = *source;
    // The clone is released through Destroy and not through delete, hence the deleter.
    std::unique_ptr<ZRK_ClsCommand, void (*)(ZRK_ClsCommand*)> clone(source->Clone(),
                                                                     [](ZRK_ClsCommand* c) { c->Destroy(); });
    ASSERT_TRUE(clone);
    // Taken now because the source is gone by the time the copies are compared with it.
    std::vector<uint8_t> expected = Image(*source);
    EXPECT_EQ(copy.GetInputs()->Count(), source->GetInputs()->Count());
    // Equal contents would not reveal a shared list, so the addresses of the first entries are
    // compared, here for the inputs and next for the rules.
    EXPECT_NE(copy.GetInputs()->GetHead(), source->GetInputs()->GetHead()) << "the inputs must not be shared";
    EXPECT_NE(copy.GetSearchRules()->GetRuleList()->GetHead()->GetValue(),
              source->GetSearchRules()->GetRuleList()->GetHead()->GetValue());
    source->Destroy(); // the copies must survive their source
    EXPECT_EQ(Image(copy), expected);
    EXPECT_EQ(Image(assigned), expected);
    EXPECT_EQ(Image(*clone), expected);
    ASSERT_TRUE(copy.SetName("changed"));
    EXPECT_STREQ(assigned.GetName(), kName);
    ZRK_ClsCommand target;
    ASSERT_TRUE(target.SetContent(&copy));
    EXPECT_STREQ(target.GetName(), "changed");
}

TEST(CommandRoundTrips, ConfigurationObjectAndImage)
{
    ZRK_ClsCommand source;
    FillEverything(source);
    ZRK_ConfigObj object("Command");
    ASSERT_TRUE(source.Serialize(&object));
    std::vector<uint8_t> image;
    uint32_t err = 0;
    ASSERT_TRUE(object.SaveToBuffer(image, &err));
    ZRK_ConfigObj loaded;
    ASSERT_TRUE(loaded.LoadFromBuffer(image.data(), image.size(), &err)) << err;
    ZRK_ClsCommand target;
    ASSERT_TRUE(target.Deserialize(&loaded));
    // Compares what both commands write. The three checks that follow ask the target directly,
    // because a field left out by Serialize would be absent from both images and go unnoticed.
    EXPECT_EQ(Image(target), Image(source));
    EXPECT_STREQ(target.GetName(), kName);
    EXPECT_EQ(target.GetTotalSpace(), 0xFFFFFFFFFFFFull);
    EXPECT_EQ(target.GetSearchRules()->GetRuleCount(), source.GetSearchRules()->GetRuleCount());

    // A text too long for its field is refused and changes nothing.
    ZRK_ConfigObj bad("Command");
    // Starts from an object that is known to load and then swaps one field, so the refusal can be
    // put down to the title and to nothing else.
    ASSERT_TRUE(source.Serialize(&bad));
    // RemoveField takes the field out of the object and hands it to the caller, who has to delete
    // it.
    delete bad.RemoveField("ReportTitle");
    bad.AddField("ReportTitle", std::string(ZRK_NAME_SIZE, 't').c_str(), 0);
    ZRK_ClsCommand untouched;
    // Deserialize must take the object whole or not at all. The other fields in bad are valid and
    // differ from the defaults, so a half-applied load would change this image.
    std::vector<uint8_t> before = Image(untouched);
    EXPECT_FALSE(untouched.Deserialize(&bad));
    EXPECT_EQ(Image(untouched), before);
}

TEST(CommandRoundTrips, XmlFileKeepsHostileTexts)
{
    std::string dir = ruletest::MakeTempDir("xml");
    std::string file = dir + "/command.xml";
    ZRK_ClsCommand source;
    FillEverything(source);
    ASSERT_TRUE(source.ExportXml(nullptr, file.c_str()));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Looks at the raw text of the file. A writer and a reader that both ignored escaping could
    // still agree with each other while producing a file that is not XML.
    EXPECT_NE(text.str().find("Q&amp;A &lt;draft"), std::string::npos);
    ZRK_ClsCommand target;
    ASSERT_TRUE(target.ImportXml(nullptr, file.c_str()));
    EXPECT_EQ(Image(target), Image(source));

    // Damaged or foreign files are refused; the command stays as it was.
    std::vector<uint8_t> before = Image(target);
    // In turn: a tag that is cut off, a foreign root element, a negative number for an unsigned
    // setting, and an unknown rule type two levels down. The last one fails late, after the outer
    // elements have been accepted.
    for (const char* content : {"<ClsCommand Name='x'", "<Other/>", "<ClsCommand ReportLevels='-1'/>",
                                "<ClsCommand><SearchRules><RuleList><Rule RuleType='99'/></RuleList></SearchRules>"
                                "</ClsCommand>"}) {
        ruletest::WriteFile(file, content);
        EXPECT_FALSE(target.ImportXml(nullptr, file.c_str())) << content;
        EXPECT_EQ(Image(target), before) << content;
    }
    EXPECT_FALSE(target.ImportXml(nullptr, (dir + "/missing.xml").c_str()));
    ruletest::RemoveTree(dir);
}

TEST(CommandList, LookupsEditingAndStamp)
{
    ZRK_ClsCommandList list;
    uint32_t a = 0, b = 0, c = 0;
    ASSERT_TRUE(list.AddCommand("Alpha", &a));
    ASSERT_TRUE(list.AddCommand("Beta", &b));
    ASSERT_TRUE(list.AddCommand("Gamma", &c));
    EXPECT_FALSE(list.AddCommand("Beta", nullptr)) << "names are unique";
    EXPECT_FALSE(list.AddCommand("", nullptr));
    ZRK_ClsCommand* found = nullptr;
    // The cast selects the lookup by name; the same method also takes an id, as used two lines
    // below.
    EXPECT_EQ(list.GetCommand(static_cast<const char*>(nullptr), &found), 0);
    EXPECT_EQ(list.GetCommand("beta", &found), 0);
    ASSERT_TRUE(list.GetCommand(b, &found));
    EXPECT_STREQ(found->GetName(), "Beta");
    EXPECT_EQ(found->GetId(), b);

    // An empty key finds nothing, even though every command has an empty shortcut.
    EXPECT_EQ(list.GetCommandByKey("", &found), 0);
    ASSERT_TRUE(list.GetCommand("Gamma", &found));
    // The lookup returns the command held by the list and not a copy, so a shortcut set through
    // the pointer is found by GetCommandByKey right away.
    found->SetShortcut("F5");
    ZRK_ClsCommand* byKey = nullptr;
    ASSERT_TRUE(list.GetCommandByKey("F5", &byKey));
    EXPECT_EQ(byKey, found);
    EXPECT_EQ(list.GetCommandByKey("f5", &byKey), 0) << "keys compare with their case";
    EXPECT_EQ(byKey, found) << "a miss leaves the output alone";
    EXPECT_EQ(list.GetCommandByKey("F6", &byKey), 0);

    // Callers may rely on the stamp differing after a change, not on the size or direction of the
    // step, so the test compares for inequality.
    uint32_t stamp = list.GetCommandsStatus();
    // The copy takes the shortcut along: from here on Gamma and Delta both answer to F5. Names
    // must be unique in the list, shortcuts need not be.
    ASSERT_TRUE(list.CopyCommand("Gamma", "Delta"));
    EXPECT_NE(list.GetCommandsStatus(), stamp);
    {
        // The server reports the stamp to its clients: a copy, made or
        // assigned, says what its source says.
        ZRK_ClsCommandList copy(list);
        EXPECT_EQ(copy.GetCommandsStatus(), list.GetCommandsStatus());
        ZRK_ClsCommandList assigned;
        assigned = list;
        EXPECT_EQ(assigned.GetCommandsStatus(), list.GetCommandsStatus());
    }
    ASSERT_TRUE(list.GetCommand("Delta", &found));
    EXPECT_STREQ(found->GetShortcut(), "F5");
    EXPECT_FALSE(list.RenameCommand("Delta", "Alpha"));
    ASSERT_TRUE(list.RenameCommand("Delta", "Epsilon"));
    EXPECT_STREQ(found->GetName(), "Epsilon");
    // The order is Alpha, Beta, Gamma, Epsilon. One step up swaps Epsilon with Gamma and puts it
    // at position 2, counted from 0.
    ASSERT_TRUE(list.MoveCommandUp("Epsilon"));
    EXPECT_STREQ(list.GetItemNameByPos(2), "Epsilon");
    // Alpha is already first. Moving it further up counts as success, while a name that is not in
    // the list is a failure.
    ASSERT_TRUE(list.MoveCommandUp("Alpha"));
    EXPECT_FALSE(list.MoveCommandDown("Nope"));
    ASSERT_TRUE(list.DeleteCommand(b));
    EXPECT_FALSE(list.IsCommandExists("Beta"));
    EXPECT_FALSE(list.DeleteCommand("Beta"));

    // A copied list owns its commands; both may be destroyed.
    auto* copy = new ZRK_ClsCommandList(list);
    EXPECT_EQ(copy->Count(), list.Count());
    ZRK_ConfigObj object("Commands");
    ASSERT_TRUE(copy->Serialize(&object));
    copy->Destroy();
    ZRK_ClsCommandList loaded;
    ASSERT_TRUE(loaded.Deserialize(&object));
    ASSERT_EQ(loaded.Count(), list.Count());
    for (uint32_t i = 0; i < list.Count(); ++i)
        EXPECT_STREQ(loaded.GetItemNameByPos(i), list.GetItemNameByPos(i));
    // The id given out by AddCommand is stored with the command, so c still leads to Gamma in a
    // list that was written and read again.
    ASSERT_TRUE(loaded.GetCommand(c, &found));
    EXPECT_STREQ(found->GetName(), "Gamma");
    // A list with a duplicate name is refused as a whole.
    ZRK_ConfigObj duplicate("Commands");
    // Writing the same list twice into one object puts each of its commands there a second time,
    // which is how the repeated names come about.
    ASSERT_TRUE(list.Serialize(&duplicate));
    ASSERT_TRUE(list.Serialize(&duplicate));
    EXPECT_FALSE(loaded.Deserialize(&duplicate));
    EXPECT_EQ(loaded.Count(), list.Count());
}

// The image of a command list as GetCommandList sends it, against the record
// in tests/data/command_list_wire.txt (hex): a change of how a command is
// built or encoded that moves a byte of the wire fails here. A list read back
// from that image is written again byte for byte. VANDRA_WIRE_RECORD=FILE
// writes the record anew instead.
TEST(CommandList, WireImageKeepsItsBytesAndReadsBack)
{
    ZRK_ClsCommandList list;
    uint32_t id = 0;
    ASSERT_TRUE(list.AddCommand("Plain", &id));
    ZRK_ClsCommand* command = nullptr;
    ASSERT_TRUE(list.GetCommand(id, &command));
    ASSERT_TRUE(command->SetHostName("host"));
    auto* full = new ZRK_ClsCommand();
    FillEverything(*full);
    ASSERT_TRUE(list.AddCommand(full, &id));
    // Texts past any short-text storage: long names, titles and paths.
    ASSERT_TRUE(list.AddCommand(std::string(200, 'n').c_str(), &id));
    ASSERT_TRUE(list.GetCommand(id, &command));
    ASSERT_TRUE(command->SetHostName(std::string(100, 'h').c_str()));
    ASSERT_TRUE(command->SetReportTitle(std::string(31, 't').c_str()));
    ASSERT_TRUE(command->AddInputDir(("/" + std::string(3000, 'p')).c_str()));

    // The root name must match the one handed to the sink further down, or the two images could
    // not be equal.
    auto image = [](const ZRK_ClsCommandList& from) {
        ZRK_ConfigObj object("CommandListObj");
        EXPECT_TRUE(from.Serialize(&object));
        std::vector<uint8_t> bytes;
        uint32_t err = 0;
        EXPECT_TRUE(object.SaveToBuffer(bytes, &err)) << err;
        return bytes;
    };
    std::vector<uint8_t> bytes = image(list);
    std::string hex;
    // Two lower-case digits a byte, the high half first: 0x4f becomes "4f". The bytes are
    // unsigned, so the shift brings in no sign bits.
    for (uint8_t b : bytes) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    // Recording replaces the comparison: GTEST_SKIP leaves the test here, and a run with the
    // variable set says nothing about whether the image still matches.
    if (const char* out = getenv("VANDRA_WIRE_RECORD")) {
        std::ofstream(out) << hex << "\n";
        GTEST_SKIP() << "recorded into " << out;
    }
    // getline drops the line end that the recording adds. If the record cannot be opened, want
    // stays empty and the comparison fails instead of passing unnoticed.
    std::ifstream in(std::string(VANDRA_TEST_SOURCE_DIR) + "/platform/libwpq/tests/data/command_list_wire.txt");
    std::string want;
    std::getline(in, want);
    EXPECT_EQ(hex, want) << "the wire image of a command list changed";
    // The server images the list without a tree: the same bytes.
    std::vector<uint8_t> direct;
    ZRK_ConfigImageSink sink(direct, "CommandListObj");
    uint32_t sinkErr = 0;
    ASSERT_TRUE(list.Serialize(sink));
    ASSERT_TRUE(sink.Finish(&sinkErr)) << sinkErr;
    EXPECT_TRUE(direct == bytes) << "the list imaged without a tree differs from its recorded wire image";

    ZRK_ConfigObj received("CommandListObj");
    uint32_t err = 0;
    ASSERT_TRUE(received.LoadFromBuffer(bytes.data(), bytes.size(), &err)) << err;
    ZRK_ClsCommandList loaded;
    ASSERT_TRUE(loaded.Deserialize(&received));
    ASSERT_EQ(loaded.Count(), 3u);
    EXPECT_TRUE(image(loaded) == bytes) << "a command list read from the wire is not written back the same";
    // Read in place (no objects made for the image) it is the same list.
    ZRK_ConfigIndex index;
    // The index is built over bytes itself, so that vector has to stay alive and unchanged until
    // inPlace has been filled from the index.
    ASSERT_TRUE(index.Parse(bytes.data(), bytes.size(), ZRK_ConfigLimits(), &err)) << err;
    ZRK_ClsCommandList inPlace;
    ASSERT_TRUE(inPlace.Deserialize(index.Root()));
    EXPECT_TRUE(image(inPlace) == bytes) << "a command list read in place is not written back the same";
    ZRK_ConfigObj copied(received);
    std::vector<uint8_t> again;
    ASSERT_TRUE(copied.SaveToBuffer(again, &err));
    EXPECT_TRUE(again == bytes) << "a copy of the received object encodes differently";
}

TEST(ProcessOp, MaskedNamesAndDeepCopies)
{
    ZRK_ProcessOp op;
    // With the second argument set, ASCII letters become X while digits, blanks, dots and the two
    // bytes of the accented letter stay: "Report" turns into XXXXXX and "v2" into X2.
    ASSERT_TRUE(op.SetName("Report 2026.v2 \xc3\xa9", 1));
    EXPECT_STREQ(op.GetName(), "XXXXXX 2026.X2 \xc3\xa9");
    ASSERT_TRUE(op.SetName("Plain", 0));
    EXPECT_STREQ(op.GetName(), "Plain");
    ASSERT_TRUE(op.SetDescription("desc"));
    ASSERT_TRUE(op.SetDate("2026/12/14"));
    EXPECT_FALSE(op.SetDate("2026/12/14 extra"));
    auto* copy = new ZRK_ProcessOp(op);
    // An empty name is accepted and clears the old one. The copy made before still says "Plain",
    // so the two do not share the text.
    ASSERT_TRUE(op.SetName("", 0));
    EXPECT_STREQ(op.GetName(), "");
    EXPECT_STREQ(copy->GetName(), "Plain");
    EXPECT_STREQ(copy->GetDescription(), "desc");
    delete copy;
}

TEST(ExcludeDirs, PlainDirectoriesAndMasks)
{
    ZRK_ConfigObj excludes("ExcludeDirs");
    excludes.AddField("/data/cache/", "", 0);
    // One field may hold several masks separated by semicolons. The star also runs across slashes:
    // in the second mask it has to cover "/srv/app" to exclude /srv/app/node_modules.
    excludes.AddField("/home/*/.git;*/node_modules", "", 0);
    ZRK_ExcludeDirs set;
    ASSERT_TRUE(set.Init(&excludes));
    // A directory excludes itself and what lies below it, but the match has to end at a path
    // border: /data/cached and /home/ann/.gitx merely begin like an excluded name and stay in.
    struct Case {
        const char* path;
        int excluded;
    } cases[] = {
        {"/data/cache", 1},           {"/data/cache/a/b", 1}, {"/data/cached", 0},  {"/home/ann/.git", 1},
        {"/srv/app/node_modules", 1}, {"/home/ann/.gitx", 0}, {"/home/ann/src", 0},
    };
    auto* copy = new ZRK_ExcludeDirs(set);
    for (const Case& c : cases) {
        EXPECT_EQ(set.IsExcluded(c.path, strlen(c.path)), c.excluded) << c.path;
        EXPECT_EQ(copy->IsExcluded(c.path, strlen(c.path)), c.excluded) << c.path;
    }
    delete copy;
    // Counts the fields and not the masks: two, although the second field holds two masks. Asked
    // after the copy is gone, it also shows that the original still works.
    EXPECT_EQ(set.GetCount(), 2u);
}
