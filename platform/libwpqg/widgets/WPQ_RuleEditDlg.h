#pragma once
// The editor of one search rule of any kind: the kind (for a new rule), the
// operator the kind accepts, and the values the kind reads (texts, dates,
// times, numbers with their unit, extensions, attribute bits, content
// patterns), with the flags that apply. The fields shown follow the kind
// and the operator.
//
// The dialog works on a rule of its own (a copy of the given one, or a new
// rule of the chosen kind); OK checks it with the rule's own IsValid and
// refuses, with the reason, what the rule would refuse. TakeRule hands the
// edited rule to the caller. GUI thread only.
#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class ZRK_SearchRule;
class ZRK_SearchRuleFactory;

class WPQ_RuleEditDlg : public QDialog
{
    Q_OBJECT

  public:
    // rule null: a new rule, its kind chosen in the dialog (factory lists the
    // kinds). A given rule keeps its kind.
    WPQ_RuleEditDlg(QWidget* parent, ZRK_SearchRuleFactory* factory, const ZRK_SearchRule* rule);
    ~WPQ_RuleEditDlg() override;

    // The edited rule, owned by the caller from now on (null after the first call).
    ZRK_SearchRule* TakeRule();
    // Writes the fields into the dialog's rule; 0 with the reason when the
    // rule would not be valid.
    int UpdateRule(QString* why);

    QComboBox* GetKindBox() const { return m_kind; }
    QComboBox* GetOperatorBox() const { return m_operator; }
    QLineEdit* GetValueEdit() const { return m_value; }
    QLineEdit* GetValue2Edit() const { return m_value2; }
    QLineEdit* GetNumberEdit() const { return m_number1; }
    QLineEdit* GetNumber2Edit() const { return m_number2; }
    QComboBox* GetUnitsBox() const { return m_units; }
    QCheckBox* GetIgnoreCaseBox() const { return m_ignoreCase; }
    QCheckBox* GetAttributeBox(uint32_t bit) const;

    void accept() override;

  private:
    void KindChanged();
    void OperatorChanged();
    void FillFromRule();
    void ShowFields();

    ZRK_SearchRuleFactory* m_factory;
    std::unique_ptr<ZRK_SearchRule> m_rule;
    QFormLayout* m_form;
    QComboBox* m_kind;
    QComboBox* m_operator;
    QLineEdit* m_value;
    QLineEdit* m_value2;
    QLineEdit* m_number1;
    QLineEdit* m_number2;
    QComboBox* m_units;
    QCheckBox* m_ignoreCase;
    QCheckBox* m_sizeOnDisk;
    QWidget* m_attributes;
    std::vector<std::pair<uint32_t, QCheckBox*>> m_attributeBoxes;
};
