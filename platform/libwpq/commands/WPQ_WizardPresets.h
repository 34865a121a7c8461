#pragma once
// The classification wizard's presets: ready classifications of the local
// disks that keep only the files of one kind (created, modified or accessed
// in a period, large old files, long names, system and hidden files, the
// files of one owner). This is the one table of them: the client's and the
// desktop's wizards take their descriptions, icons, report titles and rules
// from here and differ only in the command they set up and how they run it.
//
// Preset types 0 to 15; every other type is the fallback "All Types of
// Files" (no title, no rules, no menu entry). Preset 15 (the files of one
// owner) needs the owner's name from the caller. No state; thread-safe.
#include <cstdint>

class WPQ_ConfigUser;
class ZRK_ClsCommand;

// The preset that needs an owner's name.
constexpr uint32_t WPQ_WIZARD_OWNER = 15;
// The number of presets (types 0 to 15).
constexpr uint32_t WPQ_WIZARD_PRESET_COUNT = 16;
// A separator between the groups of the menu order.
constexpr uint32_t WPQ_WIZARD_SEPARATOR = 0xFFFFFFFF;

class WPQ_WizardPresets
{
  public:
    // The description ("Files Created During This Week"); "All Types of
    // Files" for the fallback type.
    static const char* GetDescription(uint32_t type);
    // The icon: a resource name under ":/images/" ("date_16px.png").
    static const char* GetIconName(uint32_t type);
    // The types in the order of the wizard's menu, with WPQ_WIZARD_SEPARATOR
    // between its groups; count gets the length.
    static const uint32_t* GetMenuOrder(uint32_t* count);

    // Gives command the preset's report title and rules: its rule list is
    // emptied first (for every type), then the rules are added in the table's
    // order. The fallback type changes nothing else. userName is the owner
    // of preset 15 (the title "Files Owned By - <name>", the rule holding
    // the name raised to upper case) and is not read for the others.
    // logPrefix names the caller in the messages ("ZRK_VandraCln").
    // 1 when the command was set up; 0 when a rule could not be added (the
    // rule's kind is reported at level 5 and the rules before it stay), when
    // preset 15 has no name, or when the title does not fit.
    static int Apply(uint32_t type, ZRK_ClsCommand* command, WPQ_ConfigUser* userConfig, const char* userName,
                     const char* logPrefix);
};
