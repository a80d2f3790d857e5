// A property sheet in wizard mode: a stack of pages above a row of Back, Next, Finish,
// Cancel and Help buttons. The buttons keep the usual wizard ids as object names and are
// enabled by setWizardButtons with the usual flag values.
#pragma once

#include <QWidget>

#include <vector>

class QPushButton;
class QStackedWidget;
class QFrame;

namespace corvane {

class WizardPage;

// Button ids.
inline constexpr int ID_WIZBACK = 0x3023;
inline constexpr int ID_WIZNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;
inline constexpr int IDC_SHEET_CANCEL = 2;
inline constexpr int IDC_SHEET_HELP = 9;
inline constexpr int IDC_SHEET_LINE = 0x3026;

// setWizardButtons flags.
inline constexpr int PSWIZB_BACK = 1;
inline constexpr int PSWIZB_NEXT = 2;
inline constexpr int PSWIZB_FINISH = 4;
inline constexpr int PSWIZB_DISABLEDFINISH = 8;

class WizardSheet : public QWidget {
public:
    explicit WizardSheet(QWidget* parent = nullptr);

    void addPage(WizardPage* page);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    WizardPage* page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    int activeIndex() const { return active_; }
    WizardPage* activePage() const { return active_ < 0 ? nullptr : page(active_); }

    // Makes page `index` active: the active page's onKillActive, then the new page's
    // onInitDialog (first time) and onSetActive. False when a hook refused.
    bool setActivePage(int index);
    bool setActivePage(const WizardPage* page);

    // Enables Back (1) and Next (2); Finish shows with 4 and shows disabled with 8.
    void setWizardButtons(int flags);
    int wizardButtons() const { return flags_; }

    QPushButton* backButton() const { return back_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* finishButton() const { return finish_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* helpButton() const { return help_; }

    // What Next, Back and Cancel do; public so that a page or a key can press them.
    void pressNext();
    void pressBack();
    void pressCancel();

protected:
    // Help, and the end of the wizard after Cancel: the owner decides.
    virtual void onHelp() {}
    virtual void onCancelled() {}

private:
    void moveBy(int step);

    QStackedWidget* stack_ = nullptr;
    QFrame* line_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* finish_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* help_ = nullptr;
    std::vector<WizardPage*> pages_;
    int active_ = -1;
    int flags_ = 0;
};

}  // namespace corvane
