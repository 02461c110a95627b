#pragma once

#include "ui_tform1.h"

#include <QWidget>

class ScreenCheck;

// The experiment window. Its controls come from tform1.ui; its handlers are defined beside the
// part of the program they belong to:
//   experiment/trial.cpp            Button1Click, RadioGroup1Click
//   experiment/comparison.cpp       Button2Click, SpinEdit1Change
//   stimulus_file/save_stimulus.cpp Button3Click
// Handlers call one another directly and let failures propagate; the connections made in the
// constructor are the entry points that report them.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // Builds the window from its definition and runs the first trial, before it is shown.
    explicit TForm1(QWidget *parent = nullptr);

    // The controls, for the handlers and for tests.
    Ui::TForm1 ui;

    void FormCreate();
    void Button1Click();
    void RadioGroup1Click();
    void Button2Click();
    void SpinEdit1Change();
    void Button3Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The selected presentation order: 0 ascending, 1 descending, -1 none.
    [[nodiscard]] int RadioGroup1ItemIndex() const;
    void applyFontsAndColours();

    ScreenCheck *m_screenCheck = nullptr;
};
