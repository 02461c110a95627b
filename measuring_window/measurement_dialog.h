#pragma once

#include <QWidget>

class GreyScreen;
class LuminanceCurve;
class Measurement;
class QLabel;
class QLineEdit;
class QPushButton;
class QScreen;

// The experimenter's side of a measurement: a small window in a corner of the experimenter's
// screen that says which grey level the measured screen shows and takes the photometer's reading
// for it, with the keyboard in its field. Enter stores the reading and shows the next level;
// "戻る" goes back one level; a reading below a darker level's is taken and said, since the
// table would be refused when used. After the last level it shows the measured curve, the ratio
// of the highest to the lowest luminance, and where the file is. Closing it ends the
// measurement.
//
// A corner keeps the screen's centre free for the photometer when the screen measured is the
// experimenter's own; the window then stays above the grey.
class MeasurementDialog : public QWidget
{
    Q_OBJECT

public:
    MeasurementDialog(Measurement &measurement, QScreen *measured, QScreen *own,
                      QWidget *parent = nullptr);

    // Shows the first level over the measured screen and the window in its corner.
    void start();

    // The controls, for those who check what the window shows.
    [[nodiscard]] QLabel *levelLabel() const { return m_levelLabel; }
    [[nodiscard]] QLineEdit *readingField() const { return m_readingField; }
    [[nodiscard]] QLabel *problemLabel() const { return m_problemLabel; }
    [[nodiscard]] QPushButton *backButton() const { return m_backButton; }
    [[nodiscard]] QPushButton *closeButton() const { return m_closeButton; }
    [[nodiscard]] LuminanceCurve *curve() const { return m_curve; }
    [[nodiscard]] QLabel *resultLabel() const { return m_resultLabel; }
    [[nodiscard]] GreyScreen *greyScreen() const { return m_greyScreen; }

private:
    void takeReading();
    void goBack();
    void showState();
    void refuse(const QString &text);

    Measurement &m_measurement;
    QScreen *m_measured;
    QLabel *m_levelLabel;
    QLabel *m_instruction;
    QWidget *m_readingRow;
    QLineEdit *m_readingField;
    QLabel *m_problemLabel;
    LuminanceCurve *m_curve;
    QLabel *m_resultLabel;
    QPushButton *m_backButton;
    QPushButton *m_closeButton;
    GreyScreen *m_greyScreen;
};
