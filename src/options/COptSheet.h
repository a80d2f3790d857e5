// The settings sheet: up to five pages over the configuration document, chosen by a page
// mask, with OK, Cancel and Apply. OK applies every shown page and writes the file.
#pragma once

#include <QDialog>

#include <vector>

class QDialogButtonBox;
class QTabWidget;

namespace corvane {

class COptPage;
class COptRouting;
class ConfigDocument;
class Prompt;

class COptSheet : public QDialog {
public:
    // Page mask bits.
    static constexpr int kGeneralPages = 4;  // connection, auto-start and user pages
    static constexpr int kRoutingPage = 1;
    static constexpr int kAuthServerPage = 2;
    static constexpr int kAllPages = 7;

    // Control ids of the sheet's own controls.
    static constexpr int kTabsId = 12320;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kApplyId = 12321;

    COptSheet(ConfigDocument& config, Prompt& prompt, int pageMask, QWidget* parent = nullptr);

    // The routing page saved changed route items (they need applying again).
    bool routesChanged() const;

    const std::vector<COptPage*>& pages() const { return pages_; }
    QTabWidget* tabs() const { return tabs_; }

private:
    void addPage(COptPage* page);
    // Applies every shown page; on a refusal shows the refusing page and answers false.
    bool applyPages();
    void updateApplyButton();
    void pressOk();
    void pressApply();

    ConfigDocument& config_;
    QTabWidget* tabs_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    std::vector<COptPage*> pages_;
    COptRouting* routing_ = nullptr;
};

}  // namespace corvane
