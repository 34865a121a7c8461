/*
 * Makes a view classifier usable by the general progress dialog. ClassifierProgress forwards
 * progress and status to the classifier and derives a text from the status, and the base dialog
 * receives this adapter together with the classifier's thread object. AcceptsEnd then decides
 * which final states count as success.
 */
#include "dialogs/ZRK_FilterProgressDlg.h"

#include "ZRK_ProgressObj.h"
#include "ZRK_ThreadObj.h"
#include "run/ZRK_ViewClassifier.h"

namespace
{

// The classifier seen as a progress object: it has no status text of its
// own, so the dialog says what runs.
class ClassifierProgress : public ZRK_ProgressObj
{
  public:
    explicit ClassifierProgress(ZRK_ViewClassifier* classifier) : m_classifier(classifier) {}
    uint32_t GetProgress() override { return m_classifier->GetProgress(); }
    // Progress is only read from the classifier, so a value set from outside is dropped.
    void SetProgress(uint32_t) override {}
    uint32_t GetProcessStatus() override { return m_classifier->GetProcessStatus(); }
    const char* GetStatusString() override
    {
        switch (m_classifier->GetProcessStatus()) {
        case ZRK_STATUS_RUNNING: return "Applying File Filter ...";
        case ZRK_STATUS_COMPLETED:
        case ZRK_STATUS_COMPLETED_WITH_ERRORS: return "File Filter Applied";
        default: return "File Filter Failed";
        }
    }

  private:
    ZRK_ViewClassifier* m_classifier;
};

std::unique_ptr<ZRK_ProgressObj> AdapterOf(ZRK_ViewClassifier* classifier)
{
    if (!classifier) return nullptr;
    return std::make_unique<ClassifierProgress>(classifier);
}

} // namespace

// The dynamic_cast gives null for a classifier that is not a thread object, so the base then gets
// no thread to wait for.
ZRK_FilterProgressDlg::ZRK_FilterProgressDlg(QWidget* parent, ZRK_ViewClassifier* classifier)
    : ZRK_ProgressDlg(parent, AdapterOf(classifier), dynamic_cast<ZRK_ThreadObj*>(classifier), 1, 1)
{
    setWindowTitle("File Filter");
    ShowPercent(true);
}

bool ZRK_FilterProgressDlg::AcceptsEnd(uint32_t status) const
{
    return status == ZRK_STATUS_COMPLETED || status == ZRK_STATUS_COMPLETED_WITH_ERRORS;
}
