// The connection page: whether a failed connection is retried, and how often (0 to 7).
#pragma once

#include "options/COptPage.h"

class QCheckBox;
class QLabel;
class QSlider;

namespace corvane {

class MessageRelay;

class COptConnection final : public COptPage {
public:
    static constexpr int kRetryId = 1006;
    static constexpr int kCountLabelId = 1070;
    static constexpr int kTrackbarId = 1069;
    static constexpr int kMinLabelId = 1071;
    static constexpr int kMaxLabelId = 1072;
    static constexpr int kMaxRetries = 7;
    static constexpr int kDefaultRetries = 3;

    explicit COptConnection(ConfigDocument& config);

protected:
    void refresh() override;
    bool differs() override;
    bool write() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableCount(bool enabled);
    void retryClicked();
    // Every paint of the trackbar: the label shows the number, and 0 switches retrying off.
    void trackbarPainted();
    void retryAtZero();

    QCheckBox* retry_;
    QLabel* countLabel_;
    QSlider* trackbar_;
    QLabel* minLabel_;
    QLabel* maxLabel_;
    MessageRelay* relay_;
};

// The retry label with the count: `label` up to and including its last ":" (a ":" added when
// it has none), then the count with its counter word.
QString retryCountLabel(const QString& label, int count);

}  // namespace corvane
