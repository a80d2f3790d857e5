/*
 * Keeps two queues of per-second byte counts, capped at kSamples (60) each, and paints them as two
 * lines scaled to one common peak. addSample appends to both queues, trims the oldest entries and
 * schedules a repaint; clear empties both. paintEvent frames the widget, finds the largest value
 * across both series, and draws received, then sent, so the sent line lies on top where they meet.
 */
#include "wizard/TrafficGraph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace corvane {

namespace {

const QColor kReceived(0x1f, 0x5f, 0xb0);
const QColor kSent(0xd0, 0x70, 0x10);

}  // namespace

TrafficGraph::TrafficGraph(QWidget* parent) : QWidget(parent) {
    // The fixed vertical policy holds the graph at the 70-pixel height of its size hint while it
    // stretches sideways.
    setMinimumHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TrafficGraph::addSample(uint32_t received, uint32_t sent) {
    received_.push_back(received);
    sent_.push_back(sent);
    while (received_.size() > kSamples) received_.pop_front();
    while (sent_.size() > kSamples) sent_.pop_front();
    // update only queues a repaint, so several samples in one event-loop pass are painted once.
    update();
}

void TrafficGraph::clear() {
    received_.clear();
    sent_.clear();
    update();
}

void TrafficGraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel antialiased frame on pixel centres, so it stays
    // sharp.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(area);

    // Starting the peak at 1 avoids a division by zero when every sample is 0; such a graph is
    // drawn flat near the bottom.
    uint32_t peak = 1;
    for (uint32_t v : received_) peak = std::max(peak, v);
    for (uint32_t v : sent_) peak = std::max(peak, v);
    // There are 59 gaps between 60 points: with a width of 295 each step is 5 pixels.
    const qreal step = area.width() / (kSamples - 1);
    // The newest sample sits at the right edge.
    auto draw = [&](const std::deque<uint32_t>& samples, const QColor& colour) {
        // A single point cannot form a line, so nothing is drawn until a second sample arrives.
        if (samples.size() < 2) return;
        QPainterPath path;
        // The offset right-aligns a short series: with 10 samples it is 50, so the oldest point
        // sits at step 50 and the newest at step 59, the right edge.
        const size_t offset = kSamples - samples.size();
        for (size_t i = 0; i < samples.size(); ++i) {
            // A 2-pixel margin is kept top and bottom: 0 lands at bottom - 2, and the peak lands
            // at bottom - 2 - (height - 4) = top + 2.
            const QPointF point(area.left() + (offset + i) * step,
                                area.bottom() - 2 - (area.height() - 4) * samples[i] / static_cast<qreal>(peak));
            if (i == 0)
                path.moveTo(point);
            else
                path.lineTo(point);
        }
        painter.setPen(QPen(colour, 1.5));
        painter.drawPath(path);
    };
    draw(received_, kReceived);
    draw(sent_, kSent);
}

}  // namespace corvane
