// Product facts, record date texts, the volume services and the file
// managers' "Classify Files ..." entry.
#include "WpqTestUtil.h"
#include "ZRK_ConfigObj.h"
#include "ZRK_Dck.h"
#include "ZrkTestSupport.h"
#include "base/WPQ_DateText.h"
#include "config/WPQ_Config.h"
#include "config/WPQ_ShellExtension.h"
#include "engine/WPQ_Product.h"
#include "engine/ZRK_ClsEngineModes.h"
#include "scan/ZRK_FileScanner.h"
#include "volumes/ZRK_VolumeInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A file that cannot be opened gives an empty text, so a missing entry file shows up in the tests
// as a text that was not found.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ProductFacts, NamesServerAndLimits)
{
    EXPECT_STREQ(WPQ_GetProductName(WPQ_PRODUCT_SERVER), "Vandra Server");
    EXPECT_STREQ(WPQ_GetProductName(WPQ_PRODUCT_VANDRA), "Vandra");
    EXPECT_TRUE(WPQ_IsServer(WPQ_PRODUCT_SERVER));
    EXPECT_FALSE(WPQ_IsServer(WPQ_PRODUCT_VANDRA));
    EXPECT_STREQ(WPQ_GetFamilyName(WPQ_PRODUCT_SERVER), "Vandra");
    EXPECT_STREQ(WPQ_GetFamilyNameEx(WPQ_PRODUCT_VANDRA), "Vandra");
    // The conversion yields a temporary value. EXPECT_EQ takes its arguments by reference, and
    // binding the class constant directly could require a separate definition of it.
    EXPECT_EQ(WPQ_GetMaxProcThreads(WPQ_PRODUCT_VANDRA), uint32_t(ZRK_FileScanner::kMaxThreads));
}

TEST(ProductFacts, ScaleModesChartAsBars)
{
    // The result is compared with exactly 1 here and exactly 0 below, not just tested for truth.
    // Neighbouring modes can differ: 12 charts as bars, 13 does not.
    for (uint32_t mode : {2u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 17u, 18u, 19u, 21u, 22u, 23u})
        EXPECT_EQ(WPQ_GetClsModeChartType(mode), 1) << mode;
    for (uint32_t mode : {0u, 1u, 3u, 13u, 15u, 16u, 24u})
        EXPECT_EQ(WPQ_GetClsModeChartType(mode), 0) << mode;
}

TEST(ProductFacts, RecordDateTexts)
{
    // Single-digit parts must be padded with a zero, month 1 to "01" and second 3 to "03". The
    // fourth number of the date does not show up in the text.
    tagZRK_DATE date{2023, 1, 9, 1};
    tagZRK_TIME time{7, 5, 3};
    char text[64];
    ASSERT_TRUE(WPQ_BuildDateStringND(&date, 3, "/", text, sizeof text));
    EXPECT_STREQ(text, "2023/01/09");
    ASSERT_TRUE(WPQ_BuildTimeString(&time, text, sizeof text));
    EXPECT_STREQ(text, "07:05:03");
}

TEST(VolumeServices, ListAndPropertiesOfTheRoot)
{
    ZRK_List<tagZRK_DISK_VOLUME*> volumes;
    ASSERT_TRUE(ZRK_GetDiskVolumeList(&volumes));
    // The volumes depend on the machine, so the test asks no more than an absolute root path of
    // each entry; an empty list passes as well.
    for (auto* item = volumes.GetHead(); item; item = item->GetNext())
        EXPECT_EQ(item->GetValue()->rootPath[0], '/');
    // Releases the entries and empties the list too, so no pointer to a released volume is left in
    // it.
    ZRK_FreeDiskVolumeList(&volumes);
    EXPECT_EQ(volumes.GetHead(), nullptr);

    ZRK_ConfigObj info("FileSystemInfo");
    ASSERT_TRUE(ZRK_GetFileSystemInfo(TestHome().c_str(), &info));
    char text[260];
    ASSERT_TRUE(info.GetField("Path", text, sizeof text));
    EXPECT_EQ(std::string(text), TestHome());
    ASSERT_TRUE(info.GetField("Total Space", text, sizeof text));
    // The amount of space differs from machine to machine; a "B" somewhere in the text is enough
    // to show that a unit was written.
    EXPECT_NE(strstr(text, "B"), nullptr) << text;
    ASSERT_TRUE(info.GetField("Read Only", text, sizeof text));
    EXPECT_STREQ(text, "No");
    ZRK_ConfigObj none("FileSystemInfo");
    EXPECT_FALSE(ZRK_GetFileSystemInfo("/no/such/folder", &none));
}

TEST(ShellExtension, RegistersForFoldersAndUnregistersCleanly)
{
    zrktest::ScratchDir scratch;
    ASSERT_FALSE(scratch.Path().empty());
    // The blank in the folder name is deliberate: it forces the quotes around the helper in the
    // Exec line that is checked below, and around the path in the mkdir command.
    std::string install = scratch.Path() + "/opt/my vandra";
    std::string data = scratch.Path() + "/data";
    ASSERT_EQ(system(("mkdir -p '" + install + "/bin'").c_str()), 0);
    std::string helper = install + "/bin/vandra-classify";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before chmod makes it executable.
    std::ofstream(helper) << "#!/bin/sh\n";
    chmod(helper.c_str(), 0755);
    // Sends the per-user entries into the scratch folder, so the menus of the person running the
    // tests are not touched. It must be set before the first registration and is removed again at
    // the end.
    setenv("XDG_DATA_HOME", data.c_str(), 1);

    uint32_t err = 0;
    // A verb with a blank is refused. It becomes part of a group name in the desktop entry, as in
    // "Desktop Action classify" below.
    EXPECT_FALSE(WPQ_RegisterShellExtension(1, install.c_str(), "Classify Files ...", "bad verb", &err));
    EXPECT_FALSE(
        WPQ_RegisterShellExtension(1, (scratch.Path() + "/nowhere").c_str(), "Classify Files ...", "classify", &err))
        << "no helper, no entry";
    ASSERT_TRUE(WPQ_RegisterShellExtension(1, install.c_str(), "Classify Files ...", "classify", &err)) << err;
    std::string application = ReadFile(data + "/applications/vandra-classify.desktop");
    EXPECT_NE(application.find("MimeType=inode/directory;\n"), std::string::npos);
    EXPECT_NE(application.find("[Desktop Action classify]\nName=Classify Files ...\n"), std::string::npos);
    EXPECT_NE(application.find("Exec=\"" + helper + "\" %F\n"), std::string::npos) << application;
    std::string menu = ReadFile(data + "/kio/servicemenus/vandra-classify.desktop");
    EXPECT_NE(menu.find("X-KDE-ServiceTypes=KonqPopupMenu/Plugin"), std::string::npos);
    // readlink does not add a terminating zero. The cleared buffer and the one byte held back from
    // the size supply it.
    char target[4096] = {};
    ASSERT_GT(readlink((data + "/nautilus/scripts/Classify Files ...").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), helper);

    // Registering again replaces the entries; unregistering removes them all
    // and leaves other scripts alone.
    ASSERT_TRUE(WPQ_RegisterShellExtension(1, install.c_str(), "Classify Files ...", "classify", &err));
    // A script of the user's own beside the registered one. Unregistering may remove its entry
    // from this folder, but not the folder's other contents.
    std::ofstream(data + "/nautilus/scripts/mine") << "keep";
    ASSERT_TRUE(WPQ_UnregisterShellExtension(1, &err));
    EXPECT_NE(access((data + "/applications/vandra-classify.desktop").c_str(), F_OK), 0);
    EXPECT_NE(access((data + "/kio/servicemenus/vandra-classify.desktop").c_str(), F_OK), 0);
    EXPECT_NE(access((data + "/nautilus/scripts/Classify Files ...").c_str(), F_OK), 0);
    EXPECT_EQ(access((data + "/nautilus/scripts/mine").c_str(), F_OK), 0);
    EXPECT_TRUE(WPQ_UnregisterShellExtension(1, &err)) << "nothing left to remove is no failure";
    unsetenv("XDG_DATA_HOME");
}

TEST(ShellExtension, ShellCommandFileListsThePathsInOrder)
{
    zrktest::ScratchDir scratch;
    ASSERT_FALSE(scratch.Path().empty());
    std::string file = scratch.Path() + "/shell.qzc";
    uint32_t err = 0;
    // The paths hold a blank, a byte that is not UTF-8 and a semicolon; none of them may be
    // changed or taken for a separator.
    ASSERT_TRUE(WPQ_WriteShellCommand({"/srv/a b", "/home/\xff;x", "/tmp"}, file.c_str(), &err));
    ZRK_ConfigObj command("ShellCommand");
    ASSERT_TRUE(command.Load(file.c_str(), ZRK_GetDck(), &err));
    // The paths are stored as the names of the fields in "Inputs". They are read by index because
    // a lookup by name would not show their order.
    ZRK_ConfigObj* inputs = command.GetConfigObj("Inputs");
    ASSERT_NE(inputs, nullptr);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < inputs->GetFieldCount(); ++i) {
        ZRK_Field* field = nullptr;
        ASSERT_TRUE(inputs->GetFieldByIndex(i, &field));
        names.push_back(field->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"/srv/a b", "/home/\xff;x", "/tmp"}));
    EXPECT_FALSE(WPQ_WriteShellCommand({""}, file.c_str(), &err));
}
