// A settings sheet over a configuration of the test's own, shown on the offscreen platform
// and driven with clicks and keys.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <memory>
#include <string>

#include "config/ConfigFixture.h"
#include "gui/Controls.h"
#include "options/COptSheet.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace corvane::testing {

class SheetTest : public ConfigHome {
protected:
    // Loads the default document with each key of `changes` replaced by its value.
    ConfigDocument& load(const std::map<std::string, std::string>& changes = {}) {
        std::string text = ConfigDocument::DefaultDocumentText();
        for (const auto& [from, to] : changes) {
            const size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        Prepare(text);
        return Loaded();
    }

    // Opens the sheet with `pageMask` and shows the page at `pageIndex`.
    COptSheet& open(int pageMask, int pageIndex = 0) {
        sheet = std::make_unique<COptSheet>(*document, *sheetPrompt, pageMask);
        sheet->tabs()->setCurrentIndex(pageIndex);
        sheet->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        settle();
        return *sheet;
    }


    template <typename T = QWidget>
    T* control(int id) const {
        T* found = findControl<T>(sheet.get(), id);
        EXPECT_NE(found, nullptr) << "control " << id;
        return found;
    }

  public:
    // Lets painting and posted messages happen.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // A click where a person clicks: on the box of a check box or radio button (its row may
    // be much wider than its text), in the middle of anything else.
    static void click(QWidget* widget) {
        const bool boxed = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
        const QPoint at = boxed ? QPoint(6, widget->height() / 2) : widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        settle();
    }
  protected:
    // Shows another page the way a person does: a click on its tab.
    void showPage(int index) {
        QTabBar* bar = sheet->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        settle();
    }
    void pressOk() { click(control(COptSheet::kOkId)); }
    void pressApply() { click(control(COptSheet::kApplyId)); }
    void pressCancel() { click(control(COptSheet::kCancelId)); }
    bool applyEnabled() const { return control(COptSheet::kApplyId)->isEnabled(); }

    void TearDown() override {
        sheet.reset();
        ConfigHome::TearDown();
    }

    std::unique_ptr<COptSheet> sheet;
    Prompt* sheetPrompt = &prompt;  // the scripted one unless a test wants real message boxes
};

}  // namespace corvane::testing
