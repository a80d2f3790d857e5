// The last minute of received and sent bytes per second as two lines, painted here from the
// samples the connection monitor adds once a second.
#pragma once

#include <QWidget>

#include <cstdint>
#include <deque>

namespace corvane {

class TrafficGraph : public QWidget {
public:
    static constexpr size_t kSamples = 60;

    explicit TrafficGraph(QWidget* parent = nullptr);

    // One second's bytes each way.
    void addSample(uint32_t received, uint32_t sent);
    void clear();
    const std::deque<uint32_t>& received() const { return received_; }
    const std::deque<uint32_t>& sent() const { return sent_; }

    QSize sizeHint() const override { return {300, 70}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::deque<uint32_t> received_;
    std::deque<uint32_t> sent_;
};

}  // namespace corvane
