// The login page's banner: the program's icon and name on a band of the window's colours.
#pragma once

#include <QWidget>

namespace corvane {

class Banner final : public QWidget {
public:
    explicit Banner(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvane
