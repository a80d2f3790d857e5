// One page of the settings sheet. The page protocol: the first time the page is shown it
// refreshes its controls from the settings; a user change marks the page modified exactly
// while the controls differ from the stored settings; OK and Apply write the controls into
// the document (when they differ) and refresh; Cancel does nothing of its own. Pages that
// were never shown take no part in OK and Apply.
#pragma once

#include <QWidget>

#include <functional>

namespace corvane {

class ConfigDocument;

class COptPage : public QWidget {
public:
    COptPage(ConfigDocument& config, const QString& caption);

    const QString& caption() const { return caption_; }
    bool isInitialised() const { return initialised_; }
    bool isModified() const { return modified_; }

    // OK or Apply. False: the page refused (the sheet stays open on it).
    bool apply();

    // Called whenever the modified mark changes.
    void setModifiedListener(std::function<void()> listener) { modifiedListener_ = std::move(listener); }

protected:
    // Reads the controls from the settings.
    virtual void refresh() = 0;
    // Whether the controls differ from the stored settings.
    virtual bool differs() = 0;
    // Writes the controls into the document; false refuses the apply.
    virtual bool write() = 0;

    // Marks the page modified as computed by differs().
    void markModified() { setModified(differs()); }
    void setModified(bool modified);

    void showEvent(QShowEvent* event) override;

    ConfigDocument& config_;

private:
    QString caption_;
    bool initialised_ = false;
    bool modified_ = false;
    std::function<void()> modifiedListener_;
};

}  // namespace corvane
