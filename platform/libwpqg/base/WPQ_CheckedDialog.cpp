/*
 * Asks the check for a reason and closes the dialog when there is none.
 */
#include "base/WPQ_CheckedDialog.h"

#include "base/WPQ_Prompter.h"

void WPQ_CheckedDialog::accept()
{
    const QString why = check ? check() : QString();
    if (!why.isEmpty()) return WPQ_Prompter::Information(this, why);
    QDialog::accept();
}
