#pragma once
// The inputs of one run as the walk takes them, decided once before it
// starts:
// - every input is resolved (links and "..") once; an input that is another
//   input or lies inside one is left out, with a warning, since the walk
//   would find and count its files twice (and an action would act twice);
// - the output folder of the command's action, when it lies inside an input,
//   is left out of the walk with a warning, so that a run never takes the
//   copies, links or archives of an earlier run for inputs. It is given back
//   as a path in the input's own spelling, as the walk names directories.
// An input that cannot be resolved (missing, unreadable) is kept: the walk
// reports it.
//
// Stateless; any thread.
#include <string>
#include <vector>

class ZRK_ClsCommand;

class WPQ_RunInputs
{
  public:
    // Removes the overlapping inputs from the command's input list and fills
    // exclusions with the directories the walk must leave out.
    static void Prepare(ZRK_ClsCommand* command, std::vector<std::string>* exclusions);
    // 1 when inner is outer or lies below it (both resolved absolute paths).
    static int IsInside(const std::string& inner, const std::string& outer);
    // The folder the command's action writes into, resolved; "" when the
    // action writes no folder or it does not exist yet.
    static std::string OutputFolder(ZRK_ClsCommand* command);
    // The same folder as the command's value names it (not resolved: it may
    // not exist yet, the action makes it); "" when the action writes no
    // folder (it writes none, or one ".zip" archive the value names).
    static std::string OutputFolderAsGiven(const ZRK_ClsCommand* command);
};
