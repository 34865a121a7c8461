// Escaping of outside text for the web pages: what reaches HTML, XML and URLs.
#include "http/WPQ_WebEscape.h"

#include <gtest/gtest.h>

TEST(WPQ_WebEscape, EveryContextGetsItsForm)
{
    struct Case {
        const char* text;
        const char* html;
        const char* url;
    } cases[] = {
        {"plain", "plain", "plain"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;",
         "%3Cscript%3Ealert%28%27x%27%29%3C%2Fscript%3E"},
        {"a&b \"q\"", "a&amp;b &quot;q&quot;", "a%26b%20%22q%22"},
        {"x?sid=1&y=2#f", "x?sid=1&amp;y=2#f", "x%3Fsid%3D1%26y%3D2%23f"},
        {"../../etc/passwd", "../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
        {"caf\xc3\xa9", "caf\xc3\xa9", "caf%C3%A9"},
        {"bad\xff byte", "bad\\xFF byte", "bad%FF%20byte"},
        {"line\nbreak", "line\\x0Abreak", "line%0Abreak"},
        {"back\\slash", "back\\x5Cslash", "back%5Cslash"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WPQ_WebEscape::Html(c.text), c.html) << c.text;
        EXPECT_EQ(WPQ_WebEscape::Url(c.text), c.url) << c.text;
    }
    EXPECT_EQ(WPQ_WebEscape::Xml("it's <b>"), "it&apos;s &lt;b&gt;");
    EXPECT_EQ(WPQ_WebEscape::Html(nullptr), "");
    EXPECT_EQ(WPQ_WebEscape::Url(nullptr), "");
}

TEST(WPQ_WebEscape, ShownNamesRoundTripThroughAForm)
{
    // A name shown in a form field comes back posted as the browser shows it
    // (entities decoded): reading the "\xHH" form back gives the bytes.
    for (const char* name : {"plain", "bad\xff\xfe", "tab\there", "back\\slash", "\\x41 typed", "caf\xc3\xa9"}) {
        std::string shown = WPQ_WebEscape::Html(name);
        std::string posted;
        for (size_t i = 0; i < shown.size(); ++i) { // what a browser posts: entities decoded
            if (shown.compare(i, 5, "&amp;") == 0) {
                posted += '&';
                i += 4;
            } else if (shown.compare(i, 5, "&#39;") == 0) {
                posted += '\'';
                i += 4;
            } else {
                posted += shown[i];
            }
        }
        EXPECT_EQ(WPQ_WebEscape::FromPrintable(posted.c_str()), name);
    }
    // A backslash typed in a field stays unless it forms "\xHH"; "\x00" is no byte.
    EXPECT_EQ(WPQ_WebEscape::FromPrintable("C:\\temp\\x4"), "C:\\temp\\x4");
    EXPECT_EQ(WPQ_WebEscape::FromPrintable("a\\x00b"), "a\\x00b");
}
