#pragma once
// The fields of a process's or thread's stat file (/proc/PID/stat,
// /proc/PID/task/TID/stat) for the tests and benchmarks that watch a program
// they started: its threads' states, nice values and CPU times.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace vandratest
{

// The fields after the command name, which is in parentheses and may itself
// hold blanks and parentheses: element 0 is field 3 (the state), so field N
// of proc(5) is element N - 3. Empty when the file is gone or malformed.
inline std::vector<std::string> ProcStatFields(const std::string& file)
{
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 > text.size()) return {};
    std::istringstream stream(text.substr(close + 2));
    std::vector<std::string> fields;
    for (std::string field; stream >> field;)
        fields.push_back(field);
    return fields;
}

} // namespace vandratest
