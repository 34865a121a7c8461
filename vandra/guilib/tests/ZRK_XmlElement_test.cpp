// The XML element record: its texts, its deep copies and its meeting with
// the platform's parser and writer.
#include "xml/ZRK_XmlElement.h"

#include "ZRK_Heap.h"
#include "ZrkTestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>

namespace
{

// Goes through ExportXml so that a test can compare a whole tree as one string. The raw format
// without a declaration adds no indentation, line breaks or header, which lets the result equal
// compact input byte for byte.
std::string WriteXml(const ZRK_XmlElement& element)
{
    pugi::xml_document document;
    EXPECT_EQ(element.ExportXml(document), 1);
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

} // namespace

TEST(XmlElement, TextsAreReplacedAndAnEmptyTextLeavesNone)
{
    ZRK_XmlElement element;
    EXPECT_EQ(element.GetName(), nullptr);
    EXPECT_EQ(element.SetName("Command"), 1);
    EXPECT_STREQ(element.GetName(), "Command");
    EXPECT_EQ(element.SetName(""), 1);
    EXPECT_EQ(element.GetName(), nullptr);
    EXPECT_EQ(element.SetValue("text"), 1);
    EXPECT_EQ(element.SetValue(nullptr), 1);
    EXPECT_EQ(element.GetValue(), nullptr);
    // The element's own text given back is copied before it is freed.
    element.SetValue("same");
    EXPECT_EQ(element.SetValue(element.GetValue()), 1);
    EXPECT_STREQ(element.GetValue(), "same");
}

TEST(XmlElement, AFailedCopyIsReportedAndLeavesNoText)
{
    zrktest::CaptureSink sink;
    ZRK_XmlElement element;
    // The earlier text makes the later null check meaningful: a failed copy must not leave "old"
    // in place. The 7 bytes in the message are the six characters of "Inputs" and the terminating
    // zero.
    element.SetName("old");
    ZRK_SetHeapAllocFaults(1);
    EXPECT_EQ(element.SetName("Inputs"), 0);
    ZRK_SetHeapAllocFaults(0);
    EXPECT_EQ(element.GetName(), nullptr);
    EXPECT_TRUE(sink.Has(ZRK_LEVEL_ERROR, "Cannot alloc 7 bytes of memory"));
}

TEST(XmlElement, ReadsAndWritesAnElementTreeWithAttributesAndText)
{
    // There is no whitespace between the tags, because the raw output is compared with this very
    // string. The &amp; has to be decoded on import and escaped again on export.
    const std::string xml =
        "<ClsCommand Name=\"Docs &amp; more\" Id=\"7\"><Inputs><Input Type=\"0\">/srv/a b</Input>"
        "<Input Type=\"1\">/srv/f\xc3\xa9.txt</Input></Inputs><Plugin>Default</Plugin></ClsCommand>";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str()));
    ZRK_XmlElement root;
    ASSERT_EQ(root.ImportXml(document.first_child()), 1);
    EXPECT_STREQ(root.GetName(), "ClsCommand");
    char name[64] = {};
    EXPECT_EQ(root.GetProperties()->GetField("Name", name, sizeof name), 1);
    EXPECT_STREQ(name, "Docs & more");
    ZRK_XmlElement* inputs = root.GetChild("Inputs");
    ASSERT_NE(inputs, nullptr);
    ASSERT_EQ(inputs->Count(), 2u);
    // The first GetValue takes the element out of the list node, the second takes that element's
    // text. The tail is the last Input read, the one with Type 1.
    EXPECT_STREQ(inputs->GetTail()->GetValue()->GetValue(), "/srv/f\xc3\xa9.txt");
    EXPECT_STREQ(root.GetChild("Plugin")->GetValue(), "Default");
    // Child names are matched with case.
    EXPECT_EQ(root.GetChild("plugin"), nullptr);
    EXPECT_EQ(WriteXml(root), xml);
}

TEST(XmlElement, CopiesAreDeepAndOutliveTheirSource)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<a k=\"v\">t<b><c>x</c></b></a>"));
    // Allocated on the heap so that it can be destroyed before the copies are examined.
    auto* source = new ZRK_XmlElement();
    ASSERT_EQ(source->ImportXml(document.first_child()), 1);
    ZRK_XmlElement copy(*source);
    ZRK_XmlElement assigned;
    // Gives the target content of its own, so the assignment has to replace a name and not just
    // fill an empty element.
    assigned.SetName("other");
    assigned = *source;
    EXPECT_NE(copy.GetName(), source->GetName());
    EXPECT_NE(copy.GetChild("b"), source->GetChild("b"));
    // Taken while the source still exists; both copies are measured against it afterwards.
    std::string before = WriteXml(*source);
    source->Destroy();
    EXPECT_EQ(copy.IsValidObject(), true);
    EXPECT_EQ(WriteXml(copy), before);
    EXPECT_EQ(WriteXml(assigned), before);
}
