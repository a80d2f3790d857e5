// The small picture on the progress page that shows what the connection does: a turning
// ring while connecting, a tick once connected, a cross after a failure. It is painted here;
// its frame timer runs only while the ring turns on a visible, running widget.
#pragma once

#include <QString>
#include <QWidget>

class QTimer;

namespace corvane {

class ConnectionAnimation : public QWidget {
public:
    // The three labels of the picture.
    static inline const QString kConnecting = QStringLiteral("connecting");
    static inline const QString kDone = QStringLiteral("done");
    static inline const QString kError = QStringLiteral("error");

    explicit ConnectionAnimation(QWidget* parent = nullptr);

    // Starts playing from the beginning (the ring), as after loading the movie.
    void load();
    // Jumps to one of the labels; an unknown label changes nothing.
    void gotoLabel(const QString& label);
    // Stops playing; the last picture stays.
    void halt();

    const QString& label() const { return label_; }
    bool isPlaying() const { return playing_; }
    bool isTicking() const;

    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();

    QTimer* frames_ = nullptr;
    QString label_ = kConnecting;
    bool playing_ = false;
    int frame_ = 0;
};

}  // namespace corvane
