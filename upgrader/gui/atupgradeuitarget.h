#ifndef ATUPGRADEUITARGET_H
#define ATUPGRADEUITARGET_H

// The user interface drawn on the main form: coloured message lines in its
// message view, its start button and its two progress bars. Failure lines
// also go to standard error.

#include <string>

#include "atupgradeui.h"

class QPushButton;
class QProgressBar;
class QTextEdit;

class AtUpgradeUITarget : public AtUpgradeUIBase
{
public:
    AtUpgradeUITarget();

    // Only with the message view and the button set.
    void Init() override;
    void ShowButton(int nMsgId, bool fEnabled) override;
    void SetButtonVisible(bool fVisible) override;
    // Nothing is shown or traced before the message view is set.
    void Print(int nMsgId) override;
    void PrintInt(int nMsgId, int nValue) override;
    void PrintArgs(int nMsgId, int n1, int n2, int n3, int n4, int n5) override;
    void PrintStr(int nMsgId, const char *pText) override;
    void Clear() override;
    void AppendLine(const char *pText) override;
    void Progress1Start(int nMin, int nMax) override;
    void Progress1Set(int nPos) override;
    void Progress1Hide() override;
    void Progress2Start(int nMin, int nMax) override;
    void Progress2Set(int nPos) override;
    void Progress2Hide() override;
    void Shutdown() override {}

    // Bind a bar and hide it.
    void SetProgressBar1(QProgressBar *pBar);
    void SetProgressBar2(QProgressBar *pBar);

    QPushButton *Button;
    std::string StartDir;
    QTextEdit *RichEdit;
    QProgressBar *ProgressBar1;
    QProgressBar *ProgressBar2;

private:
    // A failure line as standard error has it. There a failed run's closing
    // line names the port (its COM number and device), unless a failure
    // line of the run has named it already: where one script upgrades
    // several modules, it tells which one failed.
    std::string StandardErrorText(const std::string &rText);

    bool mfPortNamed = false;   // by a failure line of the run so far
};

#endif
