// The controller's command line, in process.
#include "VandrasTestKit.h"

#include <gtest/gtest.h>

using namespace vandratest;

TEST(VandraCtrl, CommandLineOptions)
{
    struct Case {
        std::vector<std::string> words;
        int ok;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    std::string longest(1039, 'v');
    std::vector<Case> cases = {
        {{}, 1, {}},
        {{"-console"}, 1, {{"console", ""}}},
        {{"-console", "-control_port", "9200"}, 1, {{"console", ""}, {"control_port", "9200"}}},
        // Words after an option join its value with one blank.
        {{"-conf_name", "my", "config"}, 1, {{"conf_name", "my config"}}},
        // A repeated option goes on with its earlier value.
        {{"-conf_name", "a", "-console", "-conf_name", "b"}, 1, {{"conf_name", "a b"}, {"console", ""}}},
        {{"word", "-console"}, 0, {}},
        {{"-"}, 0, {}},
        {{"-conf_name", longest}, 1, {{"conf_name", longest}}},
        // A value that does not fit its buffer is refused, never cut.
        {{"-conf_name", longest, "x"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0] + " ...");
        ZRK_VandraCtrl ctrl;
        std::vector<std::string> words = {"vandras"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        ASSERT_EQ(ctrl.ParseCommandLine(int(argv.size()), argv.data()), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(ctrl.GetOptions()->GetFieldCount(), c.fields.size());
        for (const auto& [name, value] : c.fields) {
            char text[2048] = "?";
            ASSERT_EQ(ctrl.GetOptions()->GetField(name.c_str(), text, sizeof text), 1) << name;
            EXPECT_EQ(text, value);
        }
    }
}
