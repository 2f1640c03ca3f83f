#ifndef ATUPGRADEUI_H
#define ATUPGRADEUI_H

// The upgrader's user interface: numbered messages of gUiMessageTable shown
// as coloured lines, the start button, two progress bars and a wait.

#include "zufresult.h"

class AtUpgradeUI
{
public:
    virtual ~AtUpgradeUI() {}

    virtual void Init() = 0;
    // Button caption = GetText(nMsgId), enabled as asked, made visible.
    virtual void ShowButton(int nMsgId, bool fEnabled) = 0;
    virtual void SetButtonVisible(bool fVisible) = 0;
    // Print operations do nothing for ids outside 0..86. Formatted texts
    // hold at most 511 characters.
    virtual void Print(int nMsgId) = 0;
    virtual void PrintInt(int nMsgId, int nValue) = 0;
    virtual void PrintArgs(int nMsgId, int n1, int n2, int n3, int n4, int n5) = 0;
    virtual void PrintStr(int nMsgId, const char *pText) = 0;
    virtual void Clear() = 0;
    virtual void AppendLine(const char *pText) = 0;
    // The message's text; "GetText" for an id outside 0..86.
    virtual const char *GetText(int nMsgId) = 0;
    // Milliseconds since the start tick on the wrapping counter.
    virtual UI32 Elapsed(UI32 nStartTick) = 0;
    // Waits pumping messages; 0, or ZUF_USER_CLOSE when the main window is
    // being closed.
    virtual UI16 Wait(UI32 nMs, bool fWithBar) = 0;
    virtual void Progress1Start(int nMin, int nMax) = 0;
    virtual void Progress1Set(int nPos) = 0;
    virtual void Progress1Hide() = 0;
    virtual void Progress2Start(int nMin, int nMax) = 0;
    virtual void Progress2Set(int nPos) = 0;
    virtual void Progress2Hide() = 0;
    virtual void Shutdown() = 0;
};

// The behaviour every implementation shares: table lookup, bounded
// formatting into TextBuffer, colour of the next line, tracing each printed
// line as "###UI### %s", the elapsed-time rule and the pumping wait. A
// concrete UI overrides AppendLine (reading CurrentClass for the colour) and
// the button and progress operations; the defaults show nothing.
class AtUpgradeUIBase : public AtUpgradeUI
{
public:
    AtUpgradeUIBase();

    void Init() override;
    void ShowButton(int nMsgId, bool fEnabled) override;
    void SetButtonVisible(bool fVisible) override;
    void Print(int nMsgId) override;
    void PrintInt(int nMsgId, int nValue) override;
    void PrintArgs(int nMsgId, int n1, int n2, int n3, int n4, int n5) override;
    void PrintStr(int nMsgId, const char *pText) override;
    void Clear() override;
    void AppendLine(const char *pText) override;
    const char *GetText(int nMsgId) override;
    UI32 Elapsed(UI32 nStartTick) override;
    UI16 Wait(UI32 nMs, bool fWithBar) override;
    void Progress1Start(int nMin, int nMax) override;
    void Progress1Set(int nPos) override;
    void Progress1Hide() override;
    void Progress2Start(int nMin, int nMax) override;
    void Progress2Set(int nPos) override;
    void Progress2Hide() override;
    void Shutdown() override;

    // Colour class of the line being appended (0 red, 1 blue, 2 black,
    // 3 maroon).
    UI32 CurrentClass() const { return mnCurrentClass; }
    // Id of the message whose line is being appended; -1 for a line
    // appended on its own.
    int CurrentMessage() const { return mnCurrentMessage; }

    char TextBuffer[512];

protected:
    // Sets the colour, appends the line and traces it.
    void PrintLine(int nMsgId, const char *pText);

private:
    UI32 mnCurrentClass;
    int mnCurrentMessage;
};

// The one user interface of the process; set by whoever shows it (the main
// form, or a test), never deleted by the engine.
extern AtUpgradeUI *gUpgradeUI;

// gUpgradeUI, or a silent AtUpgradeUIBase while none is set.
AtUpgradeUI &UpgradeUI();

#endif
