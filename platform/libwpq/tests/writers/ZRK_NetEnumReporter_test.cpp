// The server and share list reports of a network enumeration in every
// format: contents, the status colours, escaping of what the network sends,
// and failures that leave no file.
#include "WPQ_TestPaths.h"
#include "net/ZRK_NetEnumServer.h"
#include "writers/ZRK_NetEnumReporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace
{

// Reads the bytes unchanged, so that the CSV check can see the \r\n line ends. A file that cannot
// be opened gives an empty string.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns what the command prints to standard output and ignores its exit status. A tool that is
// missing or fails leaves the text empty or short, and the caller's search for a name then fails.
std::string Output(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    size_t got;
    while (p && (got = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, got);
    if (p) pclose(p);
    return out;
}

// Two servers: one ready with two shares on one volume, one that refused us.
struct Servers {
    // The list holds plain pointers, and the destructor below deletes what they point to. A test
    // may add servers made with new and must not delete them itself.
    ZRK_List<ZRK_NetEnumServer*> list;
    Servers()
    {
        auto* nas = new ZRK_NetEnumServer();
        nas->SetHostName("nas:4455");
        nas->SetComment("Lab <script>alert(1)</script>, \"quoted\"");
        nas->SetProvider("mDNS");
        nas->SetStatus(ZRK_NetEnumServer::kStatusReady);
        for (const char* name : {"//nas:4455/data", "//nas:4455/more"}) {
            ZRK_NetEnumShare s;
            s.SetNetworkPath(name);
            s.SetComment(strcmp(name, "//nas:4455/data") == 0 ? "Team, \"data\"" : "=cmd|' /C calc'!A0");
            s.SetAccessible(1);
            s.SetStatus(ZRK_NetEnumShare::kStatusReady);
            // 1000 MB in total with 250 MB free, the same for both shares; the CSV must then show
            // 750 MB used and 25.0 % free.
            s.SetDiskSpace(1000ull << 20, 250ull << 20);
            nas->GetShareList()->AddShare(s, nullptr);
        }
        auto* dead = new ZRK_NetEnumServer();
        dead->SetHostName("dead");
        dead->SetStatus(ZRK_NetEnumServer::kStatusFailed);
        list.AddItemToTail(nas, nas->GetHostName());
        list.AddItemToTail(dead, dead->GetHostName());
    }
    ~Servers()
    {
        // Deletes the servers, not the list's nodes, so stepping on from i after the delete is
        // still valid.
        for (auto* i = list.GetHead(); i; i = i->GetNext())
            delete i->GetValue();
    }
};

} // namespace

TEST(NetEnumReporter, StatusColoursAndBold)
{
    // Status 9 stands for a value outside the known ones: it must give plain white without bold.
    const struct {
        uint32_t status, colour;
        int bold;
    } cases[] = {{0, 0xE0F0FF, 0}, {1, 0xF0FFF0, 0}, {2, 0xFFFFFF, 0}, {3, 0xFFFFFF, 0},
                 {4, 0xFFFFD0, 1}, {5, 0xFFE0E0, 1}, {9, 0xFFFFFF, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZRK_NetEnumReporter::GetStatusColorExcel(c.status), c.colour) << c.status;
        EXPECT_EQ(ZRK_NetEnumReporter::IsStatusFondBold(c.status), c.bold) << c.status;
    }
}

TEST(NetEnumReporter, EveryFormatOfBothLists)
{
    Servers servers;
    ZRK_NetEnumReporter reporter(nullptr, nullptr);
    std::string dir = WPQ_TestScratchDir();

    ASSERT_EQ(reporter.SaveServerList(&servers.list, 0, (dir + "/servers.html").c_str()), 1);
    std::string html = Read(dir + "/servers.html");
    EXPECT_NE(html.find("Lab &lt;script&gt;alert(1)&lt;/script&gt;, &quot;quoted&quot;"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    // The failed server's row carries the colour of status 5 and bold type, directly ahead of the
    // cell with its name.
    EXPECT_NE(html.find("background-color: #FFE0E0; font-weight: bold\"><td>dead</td>"), std::string::npos) << html;
    // Two shares of one volume: the server's total is that volume's.
    EXPECT_NE(html.find("<td align=\"right\">1000.00 MB</td>"), std::string::npos) << html;

    ASSERT_EQ(reporter.SaveShareList(&servers.list, 2, (dir + "/shares.csv").c_str()), 1);
    std::string csv = Read(dir + "/shares.csv");
    // rfind from position 0 can match only at the very start, so this checks that the file begins
    // with the header.
    EXPECT_EQ(csv.rfind("Share,Server,Comment,Status,Total,Used,Free,Free (%)\r\n", 0), 0u) << csv;
    // The comment contains a comma and quotes, so the cell is quoted and its inner quotes are
    // doubled.
    EXPECT_NE(csv.find("//nas:4455/data,nas:4455,\"Team, \"\"data\"\"\",Ready,1000.00 MB,750.00 MB,250.00 MB,25.0 %"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",\"'=cmd|' /C calc'!A0\","), std::string::npos) << csv; // no formula, but the text kept
    // One header line and two shares; the server that refused has no share and so adds no line.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);

    ASSERT_EQ(reporter.SaveServerList(&servers.list, 1, (dir + "/servers.txt").c_str()), 1);
    std::string text = Read(dir + "/servers.txt");
    EXPECT_NE(text.find("Network Servers and NAS Storage Devices"), std::string::npos);
    EXPECT_NE(text.find("Not Accessible"), std::string::npos);

    ASSERT_EQ(reporter.SaveShareList(&servers.list, 6, (dir + "/shares.pdf").c_str()), 1);
    std::string pdf = Output("pdftotext '" + dir + "/shares.pdf' - 2>/dev/null");
    EXPECT_NE(pdf.find("//nas:4455/data"), std::string::npos) << pdf;

    ASSERT_EQ(reporter.SaveServerList(&servers.list, 15, (dir + "/servers.xlsx").c_str()), 1);
    // A workbook is a zip archive that keeps cell texts apart from the styles, so each part is
    // unpacked and searched separately.
    std::string strings = Output("unzip -p '" + dir + "/servers.xlsx' xl/sharedStrings.xml");
    EXPECT_NE(strings.find("dead"), std::string::npos);
    std::string styles = Output("unzip -p '" + dir + "/servers.xlsx' xl/styles.xml");
    // The workbook writes colours with the alpha byte first: FF followed by the FFE0E0 of a failed
    // server.
    EXPECT_NE(styles.find("FFFFE0E0"), std::string::npos) << styles;
}

TEST(NetEnumReporter, FailuresLeaveNoFile)
{
    Servers servers;
    ZRK_NetEnumReporter reporter(nullptr, nullptr);
    std::string dir = WPQ_TestScratchDir();
    EXPECT_EQ(reporter.SaveServerList(&servers.list, 3, (dir + "/servers.qzr").c_str()), 0); // not a list format
    EXPECT_EQ(reporter.SaveServerList(&servers.list, 0, (dir + "/missing/servers.html").c_str()), 0);
    // The error is read before the next save, so that it belongs to the missing folder.
    EXPECT_NE(reporter.GetLastError(), 0u);
    EXPECT_EQ(reporter.SaveServerList(&servers.list, 0, ""), 0);
    // Holds only if the scratch folder was empty at the start, because no attempt above may leave
    // anything in it.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST(NetEnumReporter, PdfListsShowServersAndSharesWhole)
{
    // Ten columns of servers and eight of shares on a portrait page: the
    // server and share names are what the lists are about and stay whole
    // (their column was squeezed to a few letters, or the table ran off the
    // page, when the other columns had fixed widths).
    Servers servers;
    auto* far = new ZRK_NetEnumServer();
    // At 38 characters, and 57 for the share path below, these names are much wider than an even
    // share of a portrait page's width.
    far->SetHostName("fileserver.department.example.com:4455");
    far->SetComment("A rather long comment about what this server holds for the department");
    far->SetStatus(ZRK_NetEnumServer::kStatusPartial);
    ZRK_NetEnumShare share;
    share.SetNetworkPath("//fileserver.department.example.com:4455/projects-archive");
    share.SetAccessible(1);
    share.SetDiskSpace(1ull << 40, 1ull << 39);
    far->GetShareList()->AddShare(share, nullptr);
    // From here on the server belongs to the list, and the destructor of Servers frees it.
    servers.list.AddItemToTail(far, far->GetHostName());
    ZRK_NetEnumReporter reporter(nullptr, nullptr);
    std::string dir = WPQ_TestScratchDir();
    ASSERT_EQ(reporter.SaveServerList(&servers.list, 6, (dir + "/servers.pdf").c_str()), 1);
    ASSERT_EQ(reporter.SaveShareList(&servers.list, 6, (dir + "/shares.pdf").c_str()), 1);
    // With -layout the text keeps its place on the page, so a name wrapped inside its cell would
    // be split over two lines and not be found in one piece.
    std::string listed = Output("pdftotext -layout '" + dir + "/servers.pdf' - 2>/dev/null");
    for (const char* host : {"fileserver.department.example.com:4455", "nas:4455", "dead"})
        EXPECT_NE(listed.find(host), std::string::npos) << host << "\n" << listed;
    listed = Output("pdftotext -layout '" + dir + "/shares.pdf' - 2>/dev/null");
    for (const char* path : {"//fileserver.department.example.com:4455/projects-archive", "//nas:4455/data"})
        EXPECT_NE(listed.find(path), std::string::npos) << path << "\n" << listed;
}
