/*
 * Edits a disk space monitor and its actions on a working copy, m_work. FillDialog copies the
 * monitor in and shows it; adding, editing and deleting change the actions in m_work at once, and
 * FillActions then rebuilds the rows. The path, the times and the check boxes stay in their
 * widgets until UpdateMonitor moves them to m_work and copies the whole to the caller's monitor.
 * The caller thus runs FillDialog, exec and, once accepted, UpdateMonitor; a cancelled dialog
 * changes nothing outside.
 */
#include "dialogs/ZRK_SpaceMonDlg.h"

#include "ZRK_SmtpClient.h"
#include "ZRK_String.h"
#include "base/WPQ_CheckedDialog.h"
#include "base/WPQ_DialogKit.h"
#include "base/WPQ_Prompter.h"
#include "base/WPQ_ReportFormats.h"
#include "base/WPQ_Style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{

// The index is the unit code stored in an action. The editor's loop and DescribeCondition both
// count on five entries in this order.
const char* const kUnits[] = {"bytes", "KB", "MB", "GB", "TB"};

// For these two types the value is a percentage and the units have no meaning.
bool IsPercent(uint32_t type)
{
    return type == ZRK_SPACE_COND_FREE_PERCENT_BELOW || type == ZRK_SPACE_COND_USED_PERCENT_ABOVE;
}

// The editor of one action; OK is refused while its check gives a reason.
bool EditActionDlg(QWidget* parent, ZRK_SpaceMonAction* a, bool isNew)
{
    // The widgets are children of this local dialog and go with it on return. The action is read
    // to fill them and written after an accepted exec, so cancelling leaves it unchanged.
    WPQ_CheckedDialog dialog(parent);
    QVBoxLayout* layout =
        NewFrame(&dialog, isNew ? "Add Monitor Action" : "Edit Monitor Action", "disk_space_16px.png");
    QFormLayout* when = AddGroup(&dialog, layout, "When");
    auto* type = new QComboBox(&dialog);
    AddCode(type, "Free space falls below", ZRK_SPACE_COND_FREE_BELOW);
    AddCode(type, "Free space in percent falls below", ZRK_SPACE_COND_FREE_PERCENT_BELOW);
    AddCode(type, "Used space rises above", ZRK_SPACE_COND_USED_ABOVE);
    AddCode(type, "Used space in percent rises above", ZRK_SPACE_COND_USED_PERCENT_ABOVE);
    SelectCode(type, a->GetCondType());
    auto* value = new QSpinBox(&dialog);
    value->setRange(0, 1000000000);
    // Limited before the cast: a stored 4000000000 does not fit an int and would turn negative. It
    // is shown as 1000000000.
    value->setValue(int(a->GetCondValue() > 1000000000u ? 1000000000u : a->GetCondValue()));
    auto* units = new QComboBox(&dialog);
    for (uint32_t i = 0; i < 5; ++i)
        AddCode(units, kUnits[i], i);
    SelectCode(units, a->GetCondUnits());
    auto* percent = new QLabel("%", &dialog);
    auto* row = new QHBoxLayout();
    row->addWidget(type, 1);
    row->addWidget(value);
    row->addWidget(units);
    row->addWidget(percent);
    when->addRow(row);
    // Lowering the maximum also lowers the value: 500 GB becomes 100 when a percent type is
    // chosen, and stays 100 when the type is changed back.
    auto showUnits = [=] {
        const bool p = IsPercent(CurrentCode(type));
        units->setVisible(!p);
        percent->setVisible(p);
        value->setMaximum(p ? 100 : 1000000000);
    };
    QObject::connect(type, &QComboBox::currentIndexChanged, &dialog, showUnits);
    // The type was selected before the signal was connected, so the first state is set by hand.
    showUnits();

    QFormLayout* doing = AddGroup(&dialog, layout, "Then");
    auto* mail = new QCheckBox("Send an e-mail notice to", &dialog);
    mail->setChecked(a->GetSendEmail());
    auto* address = new QLineEdit(Text(a->GetEmailAddress()), &dialog);
    address->setMaxLength(ZRK_NAME_SIZE / 2);
    address->setPlaceholderText("admin@example.org");
    doing->addRow(mail, address);
    auto* format = new QComboBox(&dialog);
    for (const tagWPQ_REPORT_FORMAT& f : WPQ_ReportFormats::kFileFormats)
        AddCode(format, f.name, f.code);
    SelectCode(format, a->GetEmailFormat());
    doing->addRow("Report attached:", format);
    auto* run = new QCheckBox("Run a classification", &dialog);
    run->setChecked(a->GetExecuteCommand());
    doing->addRow(run);
    // Both radio buttons come under the same parent through the form, so Qt lets just one of them
    // be checked.
    auto* standard = new QRadioButton("of the files created or changed today under the path", &dialog);
    auto* named = new QRadioButton("with the server's command", &dialog);
    auto* name = new QLineEdit(Text(a->GetCommandName()), &dialog);
    name->setMaxLength(ZRK_NAME_SIZE / 2);
    (a->GetCommandType() == ZRK_SPACE_CMD_NAMED ? named : standard)->setChecked(true);
    doing->addRow(standard);
    doing->addRow(named, name);
    auto* repeat = new QCheckBox("Again while the condition lasts, every", &dialog);
    repeat->setChecked(a->GetRepeatAction());
    auto* every = new QSpinBox(&dialog);
    every->setRange(1, 100000);
    // A stored 0 lies below the range and is shown as 1. Units of 0 are shown as hours below, so
    // an action without a repeat time offers "1 hours".
    every->setValue(int(a->GetRepeatTimeValue() ? a->GetRepeatTimeValue() : 1));
    auto* everyUnits = new QComboBox(&dialog);
    AddCode(everyUnits, "minutes", 1);
    AddCode(everyUnits, "hours", 2);
    AddCode(everyUnits, "days", 3);
    SelectCode(everyUnits, a->GetRepeatTimeUnits() ? a->GetRepeatTimeUnits() : 2);
    auto* again = new QHBoxLayout();
    again->addWidget(every);
    again->addWidget(everyUnits);
    again->addStretch(1);
    doing->addRow(repeat, again);
    // The command's name needs both the run box and the "named" choice. The other fields follow
    // their own box.
    auto states = [=] {
        address->setEnabled(mail->isChecked());
        format->setEnabled(mail->isChecked());
        standard->setEnabled(run->isChecked());
        named->setEnabled(run->isChecked());
        name->setEnabled(run->isChecked() && named->isChecked());
        every->setEnabled(repeat->isChecked());
        everyUnits->setEnabled(repeat->isChecked());
    };
    for (QCheckBox* box : {mail, run, repeat})
        QObject::connect(box, &QCheckBox::toggled, &dialog, states);
    // One connection serves both radio buttons, since choosing one toggles the other.
    QObject::connect(named, &QRadioButton::toggled, &dialog, states);
    states();
    AddLine(&dialog, layout);
    AddOkCancel(&dialog, layout);
    // Captures by reference, which holds because exec below returns before these locals end. The
    // first reason found is the one given, and fields whose box is off are not examined.
    dialog.check = [&]() -> QString {
        if (!mail->isChecked() && !run->isChecked()) return "Choose what the action does.";
        if (mail->isChecked()) {
            QByteArray text = address->text().trimmed().toUtf8();
            if (!ZRK_SmtpClient::ParseAddresses(text.constData(), nullptr))
                return "Enter the e-mail address of the notice (name@domain).";
        }
        if (run->isChecked() && named->isChecked() && name->text().trimmed().isEmpty())
            return "Enter the name of the server's command.";
        return QString();
    };
    dialog.setMinimumWidth(560);
    if (dialog.exec() != QDialog::Accepted) return false;
    // From here on the user has accepted, and the check has passed the values.
    a->SetCondType(CurrentCode(type));
    a->SetCondValue(uint32_t(value->value()));
    // A percent condition stores unit 0, whatever the hidden units box still shows.
    a->SetCondUnits(IsPercent(CurrentCode(type)) ? 0 : CurrentCode(units));
    a->SetSendEmail(mail->isChecked() ? 1 : 0);
    // The address is stored even when mail is off, so it is there again when the box is switched
    // back on. The command's name, in contrast, is emptied unless "named" is chosen.
    a->SetEmailAddress(address->text().trimmed().toUtf8().constData());
    a->SetEmailFormat(CurrentCode(format));
    a->SetExecuteCommand(run->isChecked() ? 1 : 0);
    a->SetCommandType(named->isChecked() ? ZRK_SPACE_CMD_NAMED : ZRK_SPACE_CMD_DEFAULT);
    a->SetCommandName(named->isChecked() ? name->text().trimmed().toUtf8().constData() : "");
    a->SetRepeatAction(repeat->isChecked() ? 1 : 0);
    a->SetRepeatTimeValue(uint32_t(every->value()));
    a->SetRepeatTimeUnits(CurrentCode(everyUnits));
    return true;
}

} // namespace

// Type and value give texts such as "Free space below 10 %" or "Used space above 500 GB". The
// remainder by 5 keeps an odd unit code inside kUnits: code 7 reads as "MB".
QString ZRK_SpaceMonDlg::DescribeCondition(const ZRK_SpaceMonAction& a)
{
    const uint32_t type = a.GetCondType();
    const QString amount = IsPercent(type) ? QString("%1 %").arg(a.GetCondValue())
                                           : QString("%1 %2").arg(a.GetCondValue()).arg(kUnits[a.GetCondUnits() % 5]);
    switch (type) {
    case ZRK_SPACE_COND_FREE_BELOW:
    case ZRK_SPACE_COND_FREE_PERCENT_BELOW: return "Free space below " + amount;
    case ZRK_SPACE_COND_USED_ABOVE:
    case ZRK_SPACE_COND_USED_PERCENT_ABOVE: return "Used space above " + amount;
    default: return "Unknown condition";
    }
}

// Joins the parts with commas and adds the repetition: a named command 'Nightly' repeated with
// value 2 and units 2 gives "Run 'Nightly'; again every 2 hours".
QString ZRK_SpaceMonDlg::DescribeDoing(const ZRK_SpaceMonAction& a)
{
    QStringList parts;
    if (a.GetSendEmail()) parts << "mail " + Text(a.GetEmailAddress());
    if (a.GetExecuteCommand())
        parts << (a.GetCommandType() == ZRK_SPACE_CMD_NAMED ? "run '" + Text(a.GetCommandName()) + "'"
                                                            : QString("classify today's files"));
    QString text = parts.isEmpty() ? QString("nothing") : parts.join(", ");
    if (a.GetRepeatAction()) {
        // Unit codes other than 1 and 3 read as hours, which matches the editor's choice for 0.
        const char* units = a.GetRepeatTimeUnits() == 1 ? "minutes" : a.GetRepeatTimeUnits() == 3 ? "days" : "hours";
        text += QString("; again every %1 %2").arg(a.GetRepeatTimeValue()).arg(units);
    }
    // There is a first character to change in every case, as "nothing" stands in when no part was
    // added.
    text[0] = text[0].toUpper();
    return text;
}

ZRK_SpaceMonDlg::ZRK_SpaceMonDlg(QWidget* parent, WPQ_Config*) : QDialog(parent)
{
    QVBoxLayout* layout = NewFrame(this, "Disk Space Monitor", "disk_space_16px.png");
    QFormLayout* form = AddGroup(this, layout, "Volume");
    m_enabled = new QCheckBox("Enabled", this);
    form->addRow(m_enabled);
    m_path = new QLineEdit(this);
    m_path->setPlaceholderText("a path on the server, such as /srv/data");
    m_path->setMaxLength(2048);
    form->addRow("Path:", m_path);
    m_frequency = new QSpinBox(this);
    // From one minute to a week, 10080 minutes.
    m_frequency->setRange(1, 7 * 24 * 60);
    m_frequency->setSuffix(" min");
    m_frequency->setMaximumWidth(140);
    form->addRow("Measure every:", m_frequency);
    m_autoDisable = new QCheckBox("Switch off after failed measurements in a row:", this);
    m_maxErrors = new QSpinBox(this);
    m_maxErrors->setRange(1, 10000);
    m_maxErrors->setMaximumWidth(100);
    auto* row = new QHBoxLayout();
    row->addWidget(m_autoDisable);
    row->addWidget(m_maxErrors);
    row->addStretch(1);
    form->addRow(row);
    // The signal comes only when the box changes, so FillDialog sets the enabled state of the
    // error count itself.
    connect(m_autoDisable, &QCheckBox::toggled, m_maxErrors, &QWidget::setEnabled);

    auto* group = new QGroupBox("Actions", this);
    auto* actions = new QHBoxLayout(group);
    m_actions = NewList(group, {"Condition", "Action"}, false);
    m_actions->setColumnWidth(0, 220);
    actions->addWidget(m_actions, 1);
    auto* side = new QVBoxLayout();
    AddSideButton(group, side, "add_blue_16px.png", "Add ...", [this] { AddAction(); });
    AddSideButton(group, side, "options_16px.png", "Edit ...", [this] { EditAction(); });
    AddSideButton(group, side, "remove_16px.png", "Delete", [this] { DeleteAction(); });
    side->addStretch(1);
    actions->addLayout(side);
    layout->addWidget(group, 1);
    connect(m_actions, &QTreeWidget::itemDoubleClicked, this, [this] { EditAction(); });
    AddLine(this, layout);
    AddOkCancel(this, layout);
    resize(640, 440);
}

// A frequency of 0 is shown as 60 minutes and an error limit of 0 as 10; UpdateMonitor then stores
// these shown values. Without a monitor the result is 0 and the dialog stays as it is.
int ZRK_SpaceMonDlg::FillDialog(ZRK_SpaceMon* monitor)
{
    if (!monitor) return 0;
    m_work = *monitor;
    m_enabled->setChecked(m_work.IsEnabled());
    m_path->setText(Text(m_work.GetPath()));
    m_frequency->setValue(int(m_work.GetFrequency() ? m_work.GetFrequency() : 60));
    m_autoDisable->setChecked(m_work.GetAutoDisable());
    m_maxErrors->setValue(int(m_work.GetMaxErrorCount() ? m_work.GetMaxErrorCount() : 10));
    m_maxErrors->setEnabled(m_work.GetAutoDisable());
    FillActions();
    return 1;
}

// Each row carries its action's id, by which EditAction and DeleteAction find the action in
// m_work. Clearing deletes the old rows, so no row pointer may be used after this call.
void ZRK_SpaceMonDlg::FillActions()
{
    m_actions->clear();
    for (auto* item = m_work.GetActionList()->GetHead(); item; item = item->GetNext()) {
        const ZRK_SpaceMonAction* a = item->GetValue();
        auto* row = new QTreeWidgetItem(m_actions, {DescribeCondition(*a), DescribeDoing(*a)});
        row->setIcon(0, WPQ_Style::Icon("disk_space_16px.png"));
        row->setData(0, Qt::UserRole, item->GetId());
        row->setToolTip(1, row->text(1));
    }
}

int ZRK_SpaceMonDlg::AddAction()
{
    ZRK_SpaceMonAction action;
    if (!EditActionDlg(this, &action, true)) return 0;
    uint32_t id = 0;
    if (!m_work.AddAction(action, &id)) return 0;
    FillActions();
    // The new action is taken to be the last one in the list.
    m_actions->setCurrentItem(m_actions->topLevelItem(m_actions->topLevelItemCount() - 1));
    return 1;
}

// The editor works directly on the action inside m_work, which it leaves alone when cancelled.
// Without a current row the result is 0.
int ZRK_SpaceMonDlg::EditAction()
{
    QTreeWidgetItem* row = m_actions->currentItem();
    ZRK_SpaceMonAction* action = nullptr;
    if (!row || !m_work.GetAction(row->data(0, Qt::UserRole).toUInt(), &action) || !action) return 0;
    // Taken before FillActions deletes the row, so the same position can be selected again
    // afterwards.
    const int index = m_actions->indexOfTopLevelItem(row);
    if (!EditActionDlg(this, action, false)) return 0;
    FillActions();
    m_actions->setCurrentItem(m_actions->topLevelItem(index));
    return 1;
}

// The action goes from m_work without a question; the caller's monitor keeps it until
// UpdateMonitor.
int ZRK_SpaceMonDlg::DeleteAction()
{
    QTreeWidgetItem* row = m_actions->currentItem();
    if (!row || !m_work.DeleteAction(row->data(0, Qt::UserRole).toUInt())) return 0;
    FillActions();
    return 1;
}

void ZRK_SpaceMonDlg::accept()
{
    const QString path = m_path->text().trimmed();
    // The path belongs to the server's computer, so only its form is tested here: it has to start
    // with "/". UpdateMonitor trims in the same way and so stores the path tested here.
    if (path.isEmpty() || !path.startsWith('/')) {
        m_path->setFocus();
        WPQ_Prompter::Information(this, "Enter the full path of a folder on the server.");
        return;
    }
    // A monitor without actions is allowed once the user confirms it. Otherwise the dialog stays
    // open.
    if (m_work.GetActionCount() == 0 &&
        !WPQ_Prompter::Question(this, "Message", "The monitor has no actions: it only measures. Save it anyway?"))
        return;
    QDialog::accept();
}

// The caller's monitor is assigned near the end, so a path that is too long or that SetPath
// refuses leaves it untouched.
int ZRK_SpaceMonDlg::UpdateMonitor(ZRK_SpaceMon* monitor)
{
    if (!monitor) return 0;
    QByteArray path = m_path->text().trimmed().toUtf8();
    // Counts UTF-8 bytes, while the limit of the path field counts characters, so a path that fits
    // the field can still be too long here.
    if (path.size() >= int(ZRK_PATH_SIZE)) return 0;
    // The work copy holds the actions as edited (with their ids) and the
    // state the monitor had when it was filled.
    m_work.SetEnabled(m_enabled->isChecked() ? 1 : 0);
    if (!m_work.SetPath(path.constData())) return 0;
    m_work.SetFrequency(uint32_t(m_frequency->value()));
    m_work.SetAutoDisable(m_autoDisable->isChecked() ? 1 : 0);
    m_work.SetMaxErrorCount(uint32_t(m_maxErrors->value()));
    *monitor = m_work;
    // The copy is done by now: a 0 from this line, unlike the earlier ones, does not mean that the
    // monitor kept its old values.
    return ZRK_IsCreated(monitor) ? 1 : 0;
}
