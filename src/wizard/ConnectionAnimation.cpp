/*
 * Paints the connection picture and drives its frames. On each timer timeout, frame_ moves one
 * step round the twelve dots and the widget repaints. updateTimer starts or stops the timer
 * whenever playing_, label_ or visibility changes, so load, gotoLabel, halt and the show and hide
 * events each call it.
 */
#include "wizard/ConnectionAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace corvane {

namespace {

constexpr int kFramesPerTurn = 12;
constexpr int kFramePeriodMs = 83;  // one turn a second

}  // namespace

ConnectionAnimation::ConnectionAnimation(QWidget* parent) : QWidget(parent), frames_(new QTimer(this)) {
    frames_->setInterval(kFramePeriodMs);
    connect(frames_, &QTimer::timeout, this, [this] {
        // frame_ wraps from 11 back to 0.
        frame_ = (frame_ + 1) % kFramesPerTurn;
        update();
    });
    setMinimumSize(48, 48);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ConnectionAnimation::load() {
    playing_ = true;
    label_ = kConnecting;
    frame_ = 0;
    updateTimer();
    update();
}

void ConnectionAnimation::gotoLabel(const QString& label) {
    // Labels are compared by text; any other string returns before anything changes.
    if (label != kConnecting && label != kDone && label != kError) return;
    label_ = label;
    updateTimer();
    update();
}

void ConnectionAnimation::halt() {
    playing_ = false;
    updateTimer();
}

bool ConnectionAnimation::isTicking() const { return frames_->isActive(); }

void ConnectionAnimation::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Visibility is one of updateTimer's conditions, so showing or hiding the widget restarts or
    // stops the frames.
    updateTimer();
}

void ConnectionAnimation::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void ConnectionAnimation::updateTimer() {
    // Only the ring moves; a hidden or halted picture costs no wake-ups.
    const bool tick = playing_ && label_ == kConnecting && isVisible();
    if (tick && !frames_->isActive())
        frames_->start();
    else if (!tick)
        frames_->stop();
}

void ConnectionAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 64-pixel square gives a side of 56 and a pen of 5.6; the picture stays square and centred
    // at any widget size.
    const int side = qMin(width(), height()) - 8;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QPointF centre = box.center();
    const qreal pen = side / 10.0;

    if (label_ == kConnecting) {
        // Twelve dots round a circle, the leading one darkest.
        for (int i = 0; i < kFramesPerTurn; ++i) {
            // age counts how many frames ago dot i was in front. With frame_ at 3, dot 3 has age 0
            // and full opacity, while dot 5 has age 10 and opacity 1 - 10/12, about 0.17.
            const int age = (frame_ - i + kFramesPerTurn) % kFramesPerTurn;
            QColor colour(0x1f, 0x5f, 0xb0);
            colour.setAlphaF(1.0 - age / static_cast<qreal>(kFramesPerTurn));
            painter.save();
            painter.translate(centre);
            painter.rotate(i * 360.0 / kFramesPerTurn);
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            // Each dot sits one pen width inside the edge, with a radius of 0.75 of a pen.
            painter.drawEllipse(QPointF(0, -side / 2.0 + pen), pen * 0.75, pen * 0.75);
            painter.restore();
        }
        return;
    }
    const bool done = label_ == kDone;
    const QColor colour = done ? QColor(0x2e, 0x8b, 0x3a) : QColor(0xc0, 0x2b, 0x2b);
    painter.setPen(QPen(colour, pen));
    painter.setBrush(Qt::NoBrush);
    // The ring is inset by half a pen so that its stroke stays inside the box.
    painter.drawEllipse(box.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    QPainterPath mark;
    const qreal r = side / 2.0;
    // done draws a tick; the error label draws a cross of two diagonals.
    if (done) {
        mark.moveTo(centre + QPointF(-r * 0.45, 0));
        mark.lineTo(centre + QPointF(-r * 0.1, r * 0.35));
        mark.lineTo(centre + QPointF(r * 0.45, -r * 0.35));
    } else {
        mark.moveTo(centre + QPointF(-r * 0.35, -r * 0.35));
        mark.lineTo(centre + QPointF(r * 0.35, r * 0.35));
        mark.moveTo(centre + QPointF(r * 0.35, -r * 0.35));
        mark.lineTo(centre + QPointF(-r * 0.35, r * 0.35));
    }
    painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(mark);
}

}  // namespace corvane
