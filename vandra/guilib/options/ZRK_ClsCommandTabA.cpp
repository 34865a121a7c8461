/*
 * Edits what happens to classified files: a mode, one text value whose meaning depends on the
 * mode, and a list of copy properties. ValueOf is the central classification; enabling the
 * widgets, choosing the browse dialog and validating all go through it, so they agree on what a
 * mode needs. FillTab loads the widgets from the command and UpdateCommand reads them back, with
 * the mode's code and the flag bits kept as item data in between. Two tables supply the rows of
 * the mode list and the flag list.
 */
#include "options/ZRK_ClsCommandTabA.h"

#include "ZRK_Report.h"
#include "base/WPQ_DialogKit.h"
#include "commands/ZRK_ClsCommand.h"
#include "options/ZRK_ClsPageKit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ZRK_ClsPageKit;

namespace
{

// Ties a mode's label to the code stored in the command. The code travels as item data, so the
// order of the table affects the display alone.
struct ActionChoice {
    const char* text;
    uint32_t kind;
    const char* icon;
};
constexpr ActionChoice kActionChoices[] = {
    {"Display File Classification Results", ZRK_PROCESS_CLASSIFY, "plugin_16px.png"},
    {"Classify and Build Links Hierarchy In", ZRK_PROCESS_LINK, "link_16px.png"},
    {"Classify and Copy File Hierarchy To", ZRK_PROCESS_COPY, "file_copy_16px.png"},
    {"Classify and Move File Hierarchy To", ZRK_PROCESS_MOVE, "file_move_16px.png"},
    {"Move Files To and Link Originals", ZRK_PROCESS_MOVE_AND_LINK, "move_16px.png"},
    {"Compress and Copy File Hierarchy To", ZRK_PROCESS_ZIP_COPY, "gzip_copy_16px.png"},
    {"Compress and Move File Hierarchy To", ZRK_PROCESS_ZIP_MOVE, "gzip_move_16px.png"},
    {"Execute Custom Command", ZRK_PROCESS_EXECUTE, "play_16px.png"},
};

// One checkable row and the bit it stands for. A bit without a row here cannot survive a round
// trip through the page, except the compressed bit, which UpdateCommand derives.
struct FlagChoice {
    const char* text;
    uint32_t flag;
};
// Named for what each copies here (docs/FILE-ATTRIBUTES.md); the flags keep
// the design's bits.
constexpr FlagChoice kFlagChoices[] = {
    {"Copy Permission Bits", ZRK_COPY_ATTRIBUTES}, {"Copy File Timestamps", ZRK_COPY_TIMESTAMPS},
    {"Copy Owner and Group", ZRK_COPY_OWNER},      {"Copy POSIX Access Control Lists", ZRK_COPY_DACL},
    {"Copy Extended Attributes", ZRK_COPY_SACL},   {"Verify After Copy", ZRK_COPY_VERIFY},
};

// What a kind asks of the value field: nothing, a destination folder or a
// program; whether it copies (and so keeps properties of the files).
enum class ValueKind { None, Folder, Program, Unknown };

// A new mode needs a case here as well as a row in kActionChoices; without the case it counts as
// Unknown, and ProcessModeChanged reports it as an error.
ValueKind ValueOf(uint32_t kind)
{
    switch (kind) {
    case ZRK_PROCESS_CLASSIFY: return ValueKind::None;
    case ZRK_PROCESS_LINK:
    case ZRK_PROCESS_COPY:
    case ZRK_PROCESS_MOVE:
    case ZRK_PROCESS_MOVE_AND_LINK:
    case ZRK_PROCESS_ZIP_COPY:
    case ZRK_PROCESS_ZIP_MOVE: return ValueKind::Folder;
    case ZRK_PROCESS_EXECUTE: return ValueKind::Program;
    }
    return ValueKind::Unknown;
}

// Links have a destination folder but duplicate no file contents, so they are taken out.
// ZRK_PROCESS_ZIP_MOVE gives Folder and is not the link mode, so true; ZRK_PROCESS_EXECUTE gives
// Program, so false.
bool CopiesFiles(uint32_t kind)
{
    return ValueOf(kind) == ValueKind::Folder && kind != ZRK_PROCESS_LINK;
}

bool IsCompressed(uint32_t kind)
{
    return kind == ZRK_PROCESS_ZIP_COPY || kind == ZRK_PROCESS_ZIP_MOVE;
}

} // namespace

ZRK_ClsCommandTabA::ZRK_ClsCommandTabA(QWidget* parent, WPQ_Config* config, WPQ_ConfigUser* userConfig)
    : ZRK_ClsCommandTab(parent), m_config(config), m_userConfig(userConfig)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout();
    m_mode = new QComboBox(this);
    m_mode->setFixedHeight(kRowHeight);
    for (const ActionChoice& choice : kActionChoices)
        WPQ_DialogKit::AddCode(m_mode, choice.text, choice.kind, choice.icon);
    m_value = new QLineEdit(this);
    m_value->setFixedHeight(kRowHeight);
    WPQ_DialogKit::LimitBytes(m_value, ZRK_PATH_SIZE);
    m_browse = NewSmallButton(this, "...", nullptr, nullptr);
    top->addWidget(m_mode, 0);
    top->addWidget(m_value, 1);
    top->addWidget(m_browse, 0);
    layout->addLayout(top, 0);
    WPQ_DialogKit::AddLine(this, layout, 14);
    m_flags = NewRows(this, {"", ""}, {22, 200});
    m_flags->setHeaderHidden(true);
    m_flags->setFocus(Qt::OtherFocusReason);
    layout->addWidget(m_flags, 1);
    // The rows exist from the start, all unchecked, until FillTab rebuilds them with the command's
    // flags.
    FillCopyFlags(0);

    // Connected once filled, so that building the page does not run it.
    connect(m_mode, &QComboBox::currentIndexChanged, this, &ZRK_ClsCommandTabA::ProcessModeChanged);
    connect(m_browse, &QToolButton::clicked, this, &ZRK_ClsCommandTabA::BrowseActionValue);
    connect(m_flags, &QTreeWidget::itemDoubleClicked, this, &ZRK_ClsCommandTabA::FlagClicked);
}

uint32_t ZRK_ClsCommandTabA::GetCurrentKind() const
{
    return WPQ_DialogKit::CurrentCode(m_mode);
}

void ZRK_ClsCommandTabA::AddFlagItem(const char* text, uint32_t flag, uint32_t flags)
{
    auto* row = new QTreeWidgetItem(m_flags);
    // The check box state is the only place a flag's setting is held; GetCopyFlags collects it
    // from there.
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(0, (flags & flag) ? Qt::Checked : Qt::Unchecked);
    row->setText(1, text);
    row->setData(0, Qt::UserRole, QVariant(flag));
}

void ZRK_ClsCommandTabA::FillCopyFlags(uint32_t flags)
{
    // FillTab calls this again on a list that already has rows, so they are removed first.
    m_flags->clear();
    for (const FlagChoice& choice : kFlagChoices)
        AddFlagItem(choice.text, choice.flag, flags);
}

// Combines the bits of the checked rows: with permission bits and timestamps checked the result is
// ZRK_COPY_ATTRIBUTES | ZRK_COPY_TIMESTAMPS. No checked row gives 0.
uint32_t ZRK_ClsCommandTabA::GetCopyFlags() const
{
    uint32_t flags = 0;
    for (int i = 0; i < m_flags->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_flags->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked) flags |= row->data(0, Qt::UserRole).toUInt();
    }
    return flags;
}

// Lets a double click anywhere on a row toggle its check box, so the user need not hit the box
// itself.
void ZRK_ClsCommandTabA::FlagClicked(QTreeWidgetItem*, int)
{
    QTreeWidgetItem* row = m_flags->currentItem();
    if (!row || !row->isSelected()) return;
    row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Only switches widgets on or off. Text and check marks stay, so going from a copy mode to another
// mode and back loses nothing.
void ZRK_ClsCommandTabA::ProcessModeChanged(int)
{
    const uint32_t kind = GetCurrentKind();
    const ValueKind value = ValueOf(kind);
    if (value == ValueKind::Unknown) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(
            ZRK_LEVEL_ERROR, "ZRK_ClsCommandTabA::ProcessModeChanged: unsupported process mode - %ld", long(kind));
        return;
    }
    // No mode shown (a stored mode the list does not offer) reads as kind 0.
    const bool shown = m_mode->currentIndex() >= 0;
    m_value->setEnabled(shown && value != ValueKind::None);
    m_browse->setEnabled(shown && value != ValueKind::None);
    m_flags->setEnabled(shown && CopiesFiles(kind));
}

void ZRK_ClsCommandTabA::BrowseActionValue()
{
    // The same field takes a folder or a program, so the mode at the time of the click decides
    // which chooser opens.
    switch (ValueOf(GetCurrentKind())) {
    case ValueKind::Folder: SelectDestinationDir(); break;
    case ValueKind::Program: SelectCommandFile(); break;
    case ValueKind::None:
    case ValueKind::Unknown: break;
    }
}

int ZRK_ClsCommandTabA::SelectDestinationDir()
{
    return ChoosePathInto(m_value, WPQ_PathKind::Directory, "Select Destination Directory");
}

int ZRK_ClsCommandTabA::SelectCommandFile()
{
    return ChoosePathInto(m_value, WPQ_PathKind::Program, "Select Command To Execute", "Files with an execute bit (*)");
}

int ZRK_ClsCommandTabA::Validate()
{
    const uint32_t kind = GetCurrentKind();
    // Only an empty field is refused; whether the folder or program exists is not checked here.
    if (kind == ZRK_PROCESS_CLASSIFY || !m_value->text().isEmpty()) return 1;
    switch (ValueOf(kind)) {
    case ValueKind::Folder:
        WPQ_Prompter::Information(this, "Please specify a destination directory\nto store the file classification "
                                        "results in.");
        return 0;
    case ValueKind::Program:
        WPQ_Prompter::Information(this, "Please specify a custom file classification\ncommand to execute for each "
                                        "file.");
        return 0;
    case ValueKind::None:
    case ValueKind::Unknown: break;
    }
    // Reached with an empty field and a mode for which no message exists, so the refusal goes to
    // the report instead of the user.
    ZRK_GetReportFunction(__FILE__, __LINE__)(
        ZRK_LEVEL_ERROR, "ZRK_ClsCommandTabA::Validate: unsupported process mode - %ld", long(kind));
    return 0;
}

int ZRK_ClsCommandTabA::FillTab(ZRK_ClsCommand* command)
{
    m_command = command;
    FillCopyFlags(command->GetCopyMetaData());
    {
        // The slot runs once below, with the field filled.
        QSignalBlocker quiet(m_mode);
        // findData gives -1 for a mode the list does not offer, and index -1 leaves the list with
        // nothing shown.
        m_mode->setCurrentIndex(m_mode->findData(QVariant(command->GetProcessMode())));
    }
    m_value->setText(WPQ_DialogKit::Text(command->GetActionValue()));
    // Called directly because the blocked signal did not run it; setting an index that was already
    // current would not have emitted one either.
    ProcessModeChanged(m_mode->currentIndex());
    return 1;
}

int ZRK_ClsCommandTabA::UpdateCommand(ZRK_ClsCommand* command)
{
    m_command = command;
    const uint32_t kind = GetCurrentKind();
    uint32_t flags = GetCopyFlags();
    // The compressed bit has no row, so it is set from the mode. With only the owner row checked,
    // ZRK_PROCESS_ZIP_COPY stores ZRK_COPY_OWNER | ZRK_COPY_COMPRESSED, while ZRK_PROCESS_COPY
    // stores ZRK_COPY_OWNER alone.
    flags = IsCompressed(kind) ? (flags | ZRK_COPY_COMPRESSED) : (flags & ~uint32_t(ZRK_COPY_COMPRESSED));
    command->GetCopyCommand()->SetCopyMetaData(flags);
    command->SetProcessMode(kind);
    QByteArray value = m_value->text().toUtf8();
    // The result speaks for the value alone; flags and mode are already written when it is 0.
    return command->SetActionValue(value.constData());
}
