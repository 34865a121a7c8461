/*
 * Offers scanning options as check boxes on a welcome page. The caller adds each one with
 * AddOption, which resolves the name, checks it against the default options and ticks the box from
 * the user configuration. m_boxes pairs each option name with its box, and UpdateConfig walks
 * these pairs to store the states. Nothing is written until UpdateConfig is called.
 */
#include "dialogs/ZRK_FirstStartDlg.h"

#include "base/WPQ_DialogKit.h"
#include "config/WPQ_Config.h"
#include "config/WPQ_ConfigUser.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cstring>

using namespace WPQ_DialogKit;

namespace
{

// A choice the program offers by its text, the option it sets and what the
// box says in the words of a Linux user (the text is the program's name for
// the choice, not a label).
struct Choice {
    const char* text;
    const char* option;
    const char* label;
};
const Choice kChoices[] = {
    {"Process System Files", "ScanHiddenFiles", "Process Hidden Files (Names Beginning With a Dot)"},
    {"Process Directory Links and Junctions", "FollowSymbolicLinks", "Follow Symbolic Links to Folders"},
    {"Show Directory and File Scanning Errors", "ShowScanErrors", "Show Directory and File Scanning Errors"},
};

} // namespace

ZRK_FirstStartDlg::ZRK_FirstStartDlg(QWidget* parent, WPQ_Config*, WPQ_ConfigUser* userConfig)
    : QDialog(parent), m_userConfig(userConfig)
{
    QVBoxLayout* layout = NewFrame(this, "Welcome to Vandra", nullptr);
    QHBoxLayout* body = AddPictureRow(this, layout, "vandrag_64px.png", 64);
    auto* column = new QVBoxLayout();
    auto* words = new QLabel("Vandra sorts the files of the folders, disks and network shares you choose into "
                             "categories and shows where the disk space goes.\n\n"
                             "Choose how folders are scanned. These options can be changed at any time in the "
                             "advanced options.",
                             this);
    words->setWordWrap(true);
    column->addWidget(words);
    auto* group = new QGroupBox("Scanning", this);
    m_options = new QVBoxLayout(group);
    column->addWidget(group);
    column->addStretch(1);
    body->addLayout(column, 1);
    AddLine(this, layout);
    AddAcceptButton(this, layout, "Start");
    setMinimumWidth(480);
}

int ZRK_FirstStartDlg::AddOption(const char* name)
{
    if (!name || !*name || !m_userConfig) return 0;
    const char* option = name;
    const char* label = nullptr;
    // "Process System Files" becomes the option "ScanHiddenFiles" with the label from the table. A
    // name not in the table is taken as an option name, and its label is the description from the
    // defaults.
    for (const Choice& c : kChoices)
        if (strcmp(c.text, name) == 0) {
            option = c.option;
            label = c.label;
        }
    // The label: the option's description from the defaults.
    const char* description = nullptr;
    tagWPQ_ADVANCED_OPTION defaults[64];
    uint32_t count = 0;
    m_userConfig->GetDefaultAdvancedOptions(m_userConfig->GetProductType(), defaults, 64, &count);
    // Both bounds are needed in case count reports more options than the array of 64 holds.
    for (uint32_t i = 0; i < count && i < 64; ++i)
        if (strcmp(defaults[i].name, option) == 0) description = defaults[i].description;
    // An option missing from the defaults, or one without a description, is refused as unknown.
    if (!description) return 0;
    // Compared after the name was resolved, so "ScanHiddenFiles" is refused once "Process System
    // Files" has been added; two boxes for one option could contradict each other.
    for (const auto& [have, box] : m_boxes)
        if (have == option) return 0;
    auto* box = new QCheckBox(label ? Text(label) : Text(description), this);
    box->setToolTip(Text(description));
    box->setChecked(m_userConfig->GetAdvancedOption(option) != 0);
    m_options->addWidget(box);
    // The name is copied into a std::string, so the caller's text need not outlive this call.
    m_boxes.emplace_back(option, box);
    return 1;
}

int ZRK_FirstStartDlg::UpdateConfig()
{
    if (!m_userConfig) return 0;
    // When SetAdvancedOption returns 0, the option is added as a new field with the box's value
    // instead, so the choice is not dropped.
    for (const auto& [option, box] : m_boxes)
        if (!m_userConfig->SetAdvancedOption(option.c_str(), box->isChecked() ? 1 : 0))
            m_userConfig->GetAdvancedOptions()->AddField(option.c_str(), box->isChecked() ? 1 : 0, 0);
    return 1;
}

std::vector<QCheckBox*> ZRK_FirstStartDlg::GetBoxes() const
{
    std::vector<QCheckBox*> boxes;
    for (const auto& entry : m_boxes)
        boxes.push_back(entry.second);
    return boxes;
}
