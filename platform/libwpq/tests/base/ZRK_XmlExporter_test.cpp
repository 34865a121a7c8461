// The XML writer's lines: what its string list holds, the data length it
// counts, the file it saves, and copies that go on apart.
#include "WPQ_TestPaths.h"
#include "ZRK_Error.h"
#include "base/ZRK_XmlExporter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Builds XML text line by line and checks that the string list, the counted length and the saved
// file agree on the same content. AddString takes an indent depth and a text that is already
// escaped, and the lines gather in the exporter until SaveFile writes them out. Copies start with
// the same lines and then grow separately.
TEST(ZRK_XmlExporter, StringListHoldsTheIndentedLinesTheFileIsMadeOf)
{
    ZRK_XmlExporter xml;
    EXPECT_EQ(xml.GetStringList()->lines.size(), 0u);
    EXPECT_EQ(xml.GetDataLength(), 0u);
    ASSERT_TRUE(xml.AddString(0, "<classify name='a &amp; b'>"));
    ASSERT_TRUE(xml.AddString(2, "<directory>/d\xc3\xa9j\xc3\xa0</directory>"));
    ASSERT_TRUE(xml.AddString(1, ""));
    ASSERT_TRUE(xml.AddString(0, "</classify>"));
    // A null text is refused and adds no line, unlike the empty text above, which leaves a line of
    // one tab.
    EXPECT_FALSE(xml.AddString(3, nullptr));

    const std::vector<std::string> lines = {"<classify name='a &amp; b'>",
                                            "\t\t<directory>/d\xc3\xa9j\xc3\xa0</directory>", "\t", "</classify>"};
    EXPECT_EQ(xml.GetStringList()->lines, lines);
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // The length is in bytes and includes the tabs and one newline per line, so the line of a
    // single tab counts 2.
    EXPECT_EQ(xml.GetDataLength(), text.size());

    const std::string path = WPQ_TestScratchDir() + "/out.xml";
    ASSERT_TRUE(xml.SaveFile(path.c_str()));
    EXPECT_EQ(WPQ_TestReadFile(path), text);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    uint32_t err = 0;
    EXPECT_FALSE(xml.SaveFile("", &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_INVALID_ARG));
}

TEST(ZRK_XmlExporter, CopiesWriteOnApart)
{
    ZRK_XmlExporter first;
    first.AddString(0, "<a>");
    ZRK_XmlExporter second(first);
    second.AddString(1, "<b/>");
    first.AddString(0, "</a>");
    EXPECT_EQ(first.GetStringList()->lines, (std::vector<std::string>{"<a>", "</a>"}));
    EXPECT_EQ(second.GetStringList()->lines, (std::vector<std::string>{"<a>", "\t<b/>"}));
    EXPECT_EQ(first.GetDataLength(), 9u);   // "<a>\n</a>\n"
    EXPECT_EQ(second.GetDataLength(), 10u); // "<a>\n\t<b/>\n"

    // Assignment replaces the lines and the length instead of adding to them: second goes from 10
    // bytes to 9.
    second = first;
    EXPECT_EQ(second.GetStringList()->lines, first.GetStringList()->lines);
    EXPECT_EQ(second.GetDataLength(), first.GetDataLength());
    // Equal content must sit in separate lists, since a shared one would let a later AddString on
    // either object change both.
    EXPECT_NE(second.GetStringList(), first.GetStringList());
}
