/*
 * Settles which inputs a run walks and which folder it must skip. Prepare resolves every input,
 * compares each with all the others and then with the action's output folder, drops overlapping
 * inputs from the command's list and adds an output folder below an input to the exclusions. The
 * comparisons work on resolved text, so links and ".." cannot hide an overlap, while warnings and
 * exclusions keep the name the user gave.
 */
#include "engine/WPQ_RunInputs.h"

#include "ZRK_FileSys.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "base/WPQ_NetworkPath.h"
#include "commands/ZRK_ClsCommand.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace
{

// A share path is its own resolved form ("//host/share/path", the host in
// lower case): the file system cannot resolve it.
std::string Resolve(const char* path)
{
    WPQ_NetworkPath network;
    if (network.Parse(path)) {
        std::string text = network.Text();
        // Starts after the two leading slashes and ends at the next one, so only the host changes:
        // "//NAS/Docs" becomes "//nas/Docs".
        for (size_t i = 2; i < text.size() && text[i] != '/'; ++i)
            if (text[i] >= 'A' && text[i] <= 'Z') text[i] = char(text[i] - 'A' + 'a');
        return text;
    }
    char real[PATH_MAX];
    // A path that cannot be resolved gives an empty string, which IsInside and Prepare treat as
    // overlapping nothing.
    return path && realpath(path, real) ? std::string(real) : std::string();
}

} // namespace

int WPQ_RunInputs::IsInside(const std::string& inner, const std::string& outer)
{
    if (inner.empty() || outer.empty() || inner.compare(0, outer.size(), outer) != 0) return 0;
    // A common prefix is not enough: "/data/ab" starts with "/data/a" but lies beside it, so the
    // next character must be a slash. The root already ends in its slash and is therefore checked
    // separately.
    return inner.size() == outer.size() || inner[outer.size()] == '/' || outer == "/";
}

std::string WPQ_RunInputs::OutputFolder(ZRK_ClsCommand* command)
{
    const std::string folder = OutputFolderAsGiven(command);
    return folder.empty() ? std::string() : Resolve(folder.c_str());
}

std::string WPQ_RunInputs::OutputFolderAsGiven(const ZRK_ClsCommand* command)
{
    const char* value = command->GetActionValue();
    switch (command->GetProcessMode()) {
    case ZRK_PROCESS_LINK:
    case ZRK_PROCESS_COPY:
    case ZRK_PROCESS_MOVE:
    case ZRK_PROCESS_MOVE_AND_LINK: return value;
    case ZRK_PROCESS_ZIP_COPY:
    case ZRK_PROCESS_ZIP_MOVE: {
        // A value naming a ".zip" file is one archive the user chose; any
        // other value is the folder that gets the archives.
        size_t len = strlen(value);
        struct stat st;
        bool zipName = len > 4 && strcasecmp(value + len - 4, ".zip") == 0;
        // An existing directory whose name ends in ".zip" still counts as a folder; without the
        // stat it would be taken for a single archive.
        if (zipName && !(stat(value, &st) == 0 && S_ISDIR(st.st_mode))) return "";
        return value;
    }
    default: return "";
    }
}

void WPQ_RunInputs::Prepare(ZRK_ClsCommand* command, std::vector<std::string>* exclusions)
{
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    ZRK_List<uint32_t>* inputs = command->GetInputs();
    struct Input {
        ZRK_ListItem<uint32_t>* item;
        std::string name;
        std::string real;
    };
    std::vector<Input> list;
    for (auto* item = inputs->GetHead(); item; item = item->GetNext()) {
        const char* name = item->GetName() ? item->GetName() : "";
        list.push_back({item, name, Resolve(name)});
    }
    const std::string output = OutputFolder(command);
    // Items leave the list only at the end: an input left out may still be
    // the one that a later input lies inside.
    std::vector<ZRK_ListItem<uint32_t>*> leftOut;
    for (size_t i = 0; i < list.size(); ++i) {
        const Input& in = list[i];
        const char* name = in.name.c_str();
        // Left out: the same folder named earlier, or one inside another input.
        const Input* outer = nullptr;
        for (size_t j = 0; j < list.size() && !outer; ++j) {
            if (j == i || in.real.empty() || list[j].real.empty()) continue;
            bool same = in.real == list[j].real;
            // Of equal inputs the first is kept, because a later one gives way only to an earlier
            // one. For nesting the order does not matter: "/a/b" is dropped whether "/a" comes
            // before or after it.
            if ((same && j < i) || (!same && IsInside(in.real, list[j].real))) outer = &list[j];
        }
        if (outer) {
            if (outer->real == in.real)
                report(ZRK_LEVEL_WARNING,
                       "The input %s is the same folder as the input %s and is left out: its files are counted once",
                       name, outer->name.c_str());
            else
                report(ZRK_LEVEL_WARNING,
                       "The input %s lies inside the input %s and is left out: its files are counted once", name,
                       outer->name.c_str());
            leftOut.push_back(in.item);
            continue;
        }
        if (!output.empty() && IsInside(output, in.real)) {
            if (output == in.real) {
                report(ZRK_LEVEL_WARNING, "The input %s is the output folder of the action and is left out", name);
                leftOut.push_back(in.item);
                continue;
            }
            std::string base = ZRK_TrimTrailingSlashes(name);
            if (base == "/") base.clear();
            // Swaps the resolved start of the output path for the input's own spelling. With input
            // "/home/pics" resolving to "/mnt/d" and output "/mnt/d/out", the exclusion is
            // "/home/pics/out". For the root nothing is cut and base is empty, so "/out" stays
            // "/out" without a double slash.
            std::string inWalk = base + output.substr(in.real == "/" ? 0 : in.real.size());
            report(ZRK_LEVEL_WARNING, "The output folder %s lies inside the input %s and is left out of the walk",
                   output.c_str(), name);
            exclusions->push_back(inWalk);
        }
    }
    // The item pointers gathered above remain usable up to this point because nothing was deleted
    // during the comparisons.
    for (ZRK_ListItem<uint32_t>* item : leftOut)
        inputs->DeleteListItem(item);
}
