#pragma once

#include <QColor>
#include <QWidget>

class QScreen;

// One grey level over a whole screen, for a photometer to read: full screen, without a frame and
// without the pointer. It never takes the keyboard, which stays in the measuring dialog.
class GreyScreen : public QWidget
{
    Q_OBJECT

public:
    explicit GreyScreen(QWidget *parent);

    // Shows the view over the whole of this screen.
    void showOn(QScreen *screen);
    void setGrey(int grey);
    [[nodiscard]] int grey() const { return m_grey.red(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_grey = Qt::black;
};
