// A trial: the comparison square back at the order's start value, both stimuli drawn afresh from
// the fields, the focus in the comparison field for the observer.

#include "trial.h"

#include "parameters.h"
#include "stimulus.h"
#include "window/screen_check.h"
#include "window/tform1.h"

void TForm1::Button1Click()
{
    switch (RadioGroup1ItemIndex()) {
    case Ascending:
        ui.SpinEdit1->setValue(readNumber(*ui.Edit4));
        break;
    case Descending:
        ui.SpinEdit1->setValue(readNumber(*ui.Edit13));
        break;
    default:
        break;
    }

    Canvas &canvas = ui.Image1->canvas();
    drawSurround(canvas, greyColour(readNumber(*ui.Edit2)));
    const std::int32_t side = readNumber(*ui.Edit1);
    drawSquare(canvas, side, greyColour(readNumber(*ui.Edit5)));

    Button2Click();
    m_screenCheck->afterTrial();
}

void TForm1::RadioGroup1Click()
{
    Button1Click();
}
