/*
 * Edits one search rule through a form whose fields change with the kind of rule. The dialog owns
 * the rule in m_rule, a clone of the one given or a newly made one, and a family derived from its
 * kind decides operators, units and visible fields. FillFromRule copies the rule into the widgets
 * and ShowFields then hides what does not apply. On OK, accept has UpdateRule write the widgets
 * back and validate, and the caller fetches the result with TakeRule.
 */
#include "widgets/WPQ_RuleEditDlg.h"

#include "base/WPQ_DialogKit.h"
#include "base/WPQ_FileAttributes.h"
#include "base/WPQ_Prompter.h"
#include "rules/ZRK_SearchRule.h"
#include "rules/ZRK_SearchRuleFactory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace WPQ_DialogKit;

namespace
{

// How the editor presents a kind: which values it reads and its operators.
enum class Family {
    Text,
    Owner,
    Category,
    Exif,
    Extension,
    Size,
    Length,
    Age,
    Date,
    Hour,
    Attributes,
    Binary,
    Content
};

// A kind without a case of its own is edited as plain text, so a new kind with numbers or dates
// needs a case here to get the right fields.
Family FamilyOf(uint32_t kind)
{
    switch (kind) {
    case ZRK_RULE_EXTENSION: return Family::Extension;
    case ZRK_RULE_SIZE: return Family::Size;
    case ZRK_RULE_NAME_LENGTH: return Family::Length;
    case ZRK_RULE_ACCESS_AGE:
    case ZRK_RULE_CREATION_AGE:
    case ZRK_RULE_MODIFICATION_AGE: return Family::Age;
    case ZRK_RULE_ACCESS_DATE:
    case ZRK_RULE_CREATION_DATE:
    case ZRK_RULE_MODIFICATION_DATE: return Family::Date;
    case ZRK_RULE_ACCESS_HOUR:
    case ZRK_RULE_CREATION_HOUR:
    case ZRK_RULE_MODIFICATION_HOUR: return Family::Hour;
    case ZRK_RULE_ATTRIBUTES: return Family::Attributes;
    case ZRK_RULE_BINARY: return Family::Binary;
    case ZRK_RULE_TEXT: return Family::Content;
    case ZRK_RULE_CATEGORY: return Family::Category;
    case ZRK_RULE_EXIF_TAG: return Family::Exif;
    case ZRK_RULE_OWNER: return Family::Owner;
    default: return Family::Text;
    }
}

// FillFromRule adds the operators to the condition list in the order given here. A range operator
// offered to a family also makes ShowFields open that family's upper-end field.
std::vector<uint32_t> OperatorsOf(Family family)
{
    const std::vector<uint32_t> text = {ZRK_RULE_OP_EQ,    ZRK_RULE_OP_NE,      ZRK_RULE_OP_BW, ZRK_RULE_OP_NB,
                                        ZRK_RULE_OP_CS,    ZRK_RULE_OP_NC,      ZRK_RULE_OP_EW, ZRK_RULE_OP_NS,
                                        ZRK_RULE_OP_REGEX, ZRK_RULE_OP_WILDCARD};
    const std::vector<uint32_t> numeric = {ZRK_RULE_OP_EQ, ZRK_RULE_OP_LT, ZRK_RULE_OP_GT, ZRK_RULE_OP_LE,
                                           ZRK_RULE_OP_GE, ZRK_RULE_OP_IN, ZRK_RULE_OP_NI, ZRK_RULE_OP_NE};
    std::vector<uint32_t> ops;
    switch (family) {
    case Family::Text: return text;
    case Family::Owner:
    case Family::Category:
    case Family::Exif:
        ops = text;
        ops.insert(ops.end(), {ZRK_RULE_OP_EMPTY, ZRK_RULE_OP_NOTEMPTY});
        return ops;
    case Family::Extension: return {ZRK_RULE_OP_EQ, ZRK_RULE_OP_NE};
    case Family::Size:
        ops = numeric;
        ops.insert(ops.end(), {ZRK_RULE_OP_EMPTY, ZRK_RULE_OP_NOTEMPTY});
        return ops;
    case Family::Length:
    case Family::Hour: return numeric;
    case Family::Age:
    case Family::Date:
        ops = numeric;
        ops.insert(ops.end(),
                   {ZRK_RULE_OP_TODAY, ZRK_RULE_OP_WEEK, ZRK_RULE_OP_MONTH, ZRK_RULE_OP_YEAR, ZRK_RULE_OP_FUTURE});
        return ops;
    case Family::Attributes: return {ZRK_RULE_OP_CS, ZRK_RULE_OP_NC, ZRK_RULE_OP_EQ, ZRK_RULE_OP_NE};
    case Family::Binary:
        return {ZRK_RULE_OP_EQ, ZRK_RULE_OP_NE, ZRK_RULE_OP_BW, ZRK_RULE_OP_NB,
                ZRK_RULE_OP_CS, ZRK_RULE_OP_NC, ZRK_RULE_OP_EW, ZRK_RULE_OP_NS};
    case Family::Content:
        return {ZRK_RULE_OP_EQ, ZRK_RULE_OP_NE, ZRK_RULE_OP_BW, ZRK_RULE_OP_NB,    ZRK_RULE_OP_CS,
                ZRK_RULE_OP_NC, ZRK_RULE_OP_EW, ZRK_RULE_OP_NS, ZRK_RULE_OP_EMPTY, ZRK_RULE_OP_NOTEMPTY};
    }
    // Every family returns above; this covers a value outside the enum.
    return text;
}

// Names that tell the kinds apart (several kinds share a value label).
QString KindName(uint32_t kind)
{
    switch (kind) {
    case ZRK_RULE_FILE_NAME: return "File Name";
    case ZRK_RULE_BASE_NAME: return "File Name Without Extension";
    case ZRK_RULE_PATH_COMPONENT: return "Any Folder Name in the Path";
    case ZRK_RULE_FILE_PATH: return "Folder Path";
    case ZRK_RULE_DIRECTORY: return "Inside Folder";
    case ZRK_RULE_DIR_NAME: return "Folder Name";
    case ZRK_RULE_ACCESS_AGE: return "Last Access Age";
    case ZRK_RULE_CREATION_AGE: return "Creation Age";
    case ZRK_RULE_MODIFICATION_AGE: return "Modification Age";
    case ZRK_RULE_BINARY: return "Binary Content";
    case ZRK_RULE_TEXT: return "Text Content";
    case ZRK_RULE_EXIF_TAG: return "Image Tag";
    case ZRK_RULE_OWNER: return "File Owner";
    default: return QString::fromUtf8(WPQ_GetRuleTypeLabel(kind));
    }
}

bool IsRange(uint32_t op)
{
    return op == ZRK_RULE_OP_IN || op == ZRK_RULE_OP_NI;
}

// The period operators are tested as a range of codes, so every code from ZRK_RULE_OP_TODAY to
// ZRK_RULE_OP_FUTURE hides the value fields. An operator that needs a value must not be numbered
// between them.
bool TakesNoValue(uint32_t op)
{
    return op == ZRK_RULE_OP_EMPTY || op == ZRK_RULE_OP_NOTEMPTY ||
           (op >= ZRK_RULE_OP_TODAY && op <= ZRK_RULE_OP_FUTURE);
}

} // namespace

WPQ_RuleEditDlg::WPQ_RuleEditDlg(QWidget* parent, ZRK_SearchRuleFactory* factory, const ZRK_SearchRule* rule)
    : QDialog(parent), m_factory(factory)
{
    QVBoxLayout* layout = NewFrame(this, rule ? "Edit Rule" : "Add Rule", "filter_16px.png");
    m_form = new QFormLayout();
    m_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout->addLayout(m_form);
    m_kind = new QComboBox(this);
    if (factory)
        for (auto* item = factory->GetRuleList()->GetHead(); item; item = item->GetNext())
            if (item->GetValue()->kind != ZRK_RULE_NESTED)
                AddCode(m_kind, KindName(item->GetValue()->kind), item->GetValue()->kind);
    m_operator = new QComboBox(this);
    m_value = new QLineEdit(this);
    // The limit counts UTF-16 units, but UpdateRule passes UTF-8, where é takes two bytes, so the
    // result of SetValue still has to be checked there.
    m_value->setMaxLength(ZRK_RULE_TEXT_SIZE - 1);
    m_value2 = new QLineEdit(this);
    m_value2->setMaxLength(ZRK_RULE_TEXT2_SIZE - 1);
    // Nineteen digits at most keep a typed number within 64 bits: 9999999999999999999 is below the
    // unsigned limit of 18446744073709551615.
    auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{1,19}"), this);
    m_number1 = new QLineEdit(this);
    m_number1->setValidator(digits);
    m_number2 = new QLineEdit(this);
    m_number2->setValidator(digits);
    m_units = new QComboBox(this);
    m_ignoreCase = new QCheckBox("Ignore the case of letters", this);
    m_sizeOnDisk = new QCheckBox("Compare the size on disk", this);
    m_attributes = new QWidget(this);
    auto* grid = new QGridLayout(m_attributes);
    grid->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    // The loop ends when the shift pushes the top bit out and leaves 0. Only known bits that have
    // a name get a box.
    for (uint32_t bit = 1; bit; bit <<= 1) {
        if (!(WPQ_ATTR_KNOWN & bit) || !WPQ_GetFileAttributeName(bit)) continue;
        auto* box = new QCheckBox(QString::fromUtf8(WPQ_GetFileAttributeName(bit)), m_attributes);
        // Three boxes to a row, counted by the boxes made and not by the bit: the fifth, with n =
        // 4, lands in row 1, column 1.
        grid->addWidget(box, n / 3, n % 3);
        m_attributeBoxes.emplace_back(bit, box);
        ++n;
    }
    m_form->addRow("Rule:", m_kind);
    m_form->addRow("Condition:", m_operator);
    m_form->addRow("Value:", m_value);
    m_form->addRow("And:", m_value2);
    m_form->addRow("Number:", m_number1);
    m_form->addRow("Up to:", m_number2);
    m_form->addRow("Unit:", m_units);
    m_form->addRow("Attributes:", m_attributes);
    m_form->addRow(m_ignoreCase);
    m_form->addRow(m_sizeOnDisk);
    layout->addStretch(1);
    AddLine(this, layout);
    AddOkCancel(this, layout);
    setMinimumWidth(480);

    if (rule) {
        // Editing works on a clone, so cancelling leaves the caller's rule as it was. The kind is
        // locked because changing it would replace the clone with a blank rule of the new kind.
        m_rule.reset(rule->Clone());
        SelectCode(m_kind, rule->GetRuleType());
        m_kind->setEnabled(false);
    } else if (m_kind->count()) {
        ZRK_SearchRule* made = nullptr;
        if (ZRK_SearchRuleFactory::CreateRule(CurrentCode(m_kind), &made)) m_rule.reset(made);
    }
    FillFromRule();
    // Connected only after the first fill. Selecting the kind of a given rule earlier would
    // otherwise run KindChanged and replace the clone, losing its values.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &WPQ_RuleEditDlg::KindChanged);
    connect(m_operator, &QComboBox::currentIndexChanged, this, &WPQ_RuleEditDlg::OperatorChanged);
}

WPQ_RuleEditDlg::~WPQ_RuleEditDlg() = default;

// Ownership passes to the caller. The dialog holds no rule afterwards, so a second call returns
// null and UpdateRule fails.
ZRK_SearchRule* WPQ_RuleEditDlg::TakeRule()
{
    return m_rule.release();
}

// Null when the bit has no box, as for an attribute that is unknown or has no name.
QCheckBox* WPQ_RuleEditDlg::GetAttributeBox(uint32_t bit) const
{
    for (const auto& [b, box] : m_attributeBoxes)
        if (b == bit) return box;
    return nullptr;
}

// The new kind starts from a fresh rule, so what was entered for the previous kind is dropped. If
// none can be made, the old rule and its fields stay.
void WPQ_RuleEditDlg::KindChanged()
{
    ZRK_SearchRule* made = nullptr;
    if (!ZRK_SearchRuleFactory::CreateRule(CurrentCode(m_kind), &made)) return;
    m_rule.reset(made);
    FillFromRule();
}

void WPQ_RuleEditDlg::FillFromRule()
{
    if (!m_rule) return;
    const Family family = FamilyOf(m_rule->GetRuleType());
    {
        // Clearing and refilling the list changes its current index several times. Blocking the
        // signal keeps ShowFields from running on a half-filled form; it runs once at the end
        // instead.
        QSignalBlocker hold(m_operator);
        m_operator->clear();
        for (uint32_t op : OperatorsOf(family))
            AddCode(m_operator, QString::fromUtf8(ZRK_SearchRule::GetOpDescriptor(op)), op);
        SelectCode(m_operator, m_rule->GetOperator());
    }
    m_units->clear();
    if (family == Family::Size)
        for (const char* unit : {"Bytes", "KB", "MB", "GB", "TB"})
            m_units->addItem(unit);
    if (family == Family::Age)
        for (const char* unit : {"Days", "Weeks", "Months", "Years"})
            m_units->addItem(unit);
    // A unit is stored as its position in this list. One past the end falls back to the first:
    // unit 4 is TB for a size, but an age has only 0 to 3 and would show Days.
    m_units->setCurrentIndex(int(m_rule->GetUnits()) < m_units->count() ? int(m_rule->GetUnits()) : 0);
    m_value->setText(Text(m_rule->GetValue()));
    m_value2->setText(Text(m_rule->GetValue2()));
    m_number1->setText(QString::number(m_rule->GetNumber1()));
    m_number2->setText(QString::number(m_rule->GetNumber2()));
    m_ignoreCase->setChecked(m_rule->GetFlags() & ZRK_RULE_FLAG_IGNORE_CASE);
    m_sizeOnDisk->setChecked(m_rule->GetFlags() & ZRK_RULE_FLAG_SIZE_ON_DISK);
    // The first number doubles as the attribute mask, so a rule with number 5 ticks the boxes of
    // bits 1 and 4, where they exist.
    for (const auto& [bit, box] : m_attributeBoxes)
        box->setChecked(m_rule->GetNumber1() & bit);
    ShowFields();
}

void WPQ_RuleEditDlg::OperatorChanged()
{
    ShowFields();
}

// Only the fields the kind reads, under labels that say what they hold.
void WPQ_RuleEditDlg::ShowFields()
{
    if (!m_rule) return;
    const Family f = FamilyOf(m_rule->GetRuleType());
    const uint32_t op = CurrentCode(m_operator);
    // Operators such as empty or today compare with nothing typed, so the main value, number and
    // unit rows are hidden for them.
    const bool none = TakesNoValue(op);
    const bool textual = f == Family::Text || f == Family::Owner || f == Family::Category || f == Family::Exif ||
                         f == Family::Extension || f == Family::Date || f == Family::Hour || f == Family::Binary ||
                         f == Family::Content;
    const bool numeric = f == Family::Size || f == Family::Length || f == Family::Age;
    QString valueLabel = "Value:";
    switch (f) {
    case Family::Extension: valueLabel = "Extensions (up to 8):"; break;
    case Family::Date: valueLabel = "Date (YYYY/MM/DD):"; break;
    case Family::Hour: valueLabel = "Time (HH:MM:SS):"; break;
    case Family::Binary: valueLabel = "Bytes (hex):"; break;
    case Family::Owner: valueLabel = "User name:"; break;
    case Family::Category: valueLabel = "Category:"; break;
    default: break;
    }
    static_cast<QLabel*>(m_form->labelForField(m_value))->setText(valueLabel);
    m_form->setRowVisible(m_value, textual && !none);
    // The second text: a range's upper end, the plug-in of a category, an image tag.
    const bool second = (textual && IsRange(op)) || f == Family::Category || f == Family::Exif;
    static_cast<QLabel*>(m_form->labelForField(m_value2))
        ->setText(f == Family::Category ? "Plug-in:"
                  : f == Family::Exif   ? "Tag name:"
                                        : "And:");
    // For a category or an image tag this row stays open under every operator, even those without
    // a value, since it says which plug-in or tag is meant. Otherwise it appears only for a range,
    // which among the text-entry families only dates and hours offer.
    m_form->setRowVisible(m_value2, second);
    m_form->setRowVisible(m_number1, numeric && !none);
    // The second number has two uses: the upper end of a numeric range, and the position for
    // binary content, where it shows whatever the operator.
    static_cast<QLabel*>(m_form->labelForField(m_number2))->setText(f == Family::Binary ? "Position:" : "Up to:");
    m_form->setRowVisible(m_number2, (numeric && IsRange(op)) || f == Family::Binary);
    m_form->setRowVisible(m_units, (f == Family::Size || f == Family::Age) && !none);
    m_form->setRowVisible(m_attributes, f == Family::Attributes);
    m_form->setRowVisible(m_ignoreCase, f == Family::Text || f == Family::Content);
    m_form->setRowVisible(m_sizeOnDisk, f == Family::Size);
    adjustSize();
}

// Writes straight into m_rule before validating, so after a failure the rule already carries some
// or all of the new values. The next attempt writes the fields again. Returns 1 for a valid rule,
// else 0 with the reason in why, which may be null.
int WPQ_RuleEditDlg::UpdateRule(QString* why)
{
    if (!m_rule) {
        if (why) *why = "No kind of rule is available.";
        return 0;
    }
    const Family f = FamilyOf(m_rule->GetRuleType());
    m_rule->SetOperator(CurrentCode(m_operator));
    QByteArray value = m_value->text().toUtf8();
    QByteArray value2 = m_value2->text().toUtf8();
    if (!m_rule->SetValue(value.constData()) || !m_rule->SetValue2(value2.constData())) {
        if (why) *why = "The value is too long.";
        return 0;
    }
    // For attributes the mask comes from the boxes; ticking bits 1 and 4 gives 5. The hidden
    // number field still holds the mask from the last fill and must not be used.
    if (f == Family::Attributes) {
        uint64_t bits = 0;
        for (const auto& [bit, box] : m_attributeBoxes)
            if (box->isChecked()) bits |= bit;
        m_rule->SetNumber1(bits);
    } else {
        m_rule->SetNumber1(m_number1->text().toULongLong());
    }
    // Written even when its row is hidden, which puts back the number the field was filled with.
    // An empty field converts to 0.
    m_rule->SetNumber2(m_number2->text().toULongLong());
    // Families without units have an empty list, whose index is -1; skipping them keeps the rule's
    // stored unit.
    if (m_units->count()) m_rule->SetUnits(uint32_t(m_units->currentIndex()));
    // Only the two flags the form edits are cleared and set again; any others pass through
    // unchanged.
    uint32_t flags = m_rule->GetFlags() & ~(ZRK_RULE_FLAG_IGNORE_CASE | ZRK_RULE_FLAG_SIZE_ON_DISK);
    // A box whose row is hidden counts as unticked, so a flag that does not belong to the kind is
    // dropped even if the rule came with it.
    if (!m_form->isRowVisible(m_ignoreCase) ? false : m_ignoreCase->isChecked()) flags |= ZRK_RULE_FLAG_IGNORE_CASE;
    if (m_form->isRowVisible(m_sizeOnDisk) && m_sizeOnDisk->isChecked()) flags |= ZRK_RULE_FLAG_SIZE_ON_DISK;
    m_rule->SetFlags(flags);
    // Starts empty so that a refusal without a text can be told apart and gets the general
    // message.
    char reason[260] = "";
    if (!m_rule->IsValid(reason, sizeof reason)) {
        if (why) *why = reason[0] ? QString::fromUtf8(reason) : QString("The rule is not valid.");
        return 0;
    }
    return 1;
}

// The base class is called only once the rule is valid. Otherwise the reason is shown and the
// dialog stays open with the entries intact.
void WPQ_RuleEditDlg::accept()
{
    QString why;
    if (!UpdateRule(&why)) {
        WPQ_Prompter::Information(this, why);
        return;
    }
    QDialog::accept();
}
