// The comparison stimulus: drawn from its fields and the observer's value, and redrawn after every
// change of that value, held to the grey-level range.

#include "parameters.h"
#include "stimulus.h"
#include "window/tform1.h"

void TForm1::Button2Click()
{
    Canvas &canvas = ui.Image2->canvas();
    drawSurround(canvas, greyColour(readNumber(*ui.Edit6)));
    const std::int32_t side = readNumber(*ui.Edit1);
    drawSquare(canvas, side, greyColour(ui.SpinEdit1->value()));
    ui.SpinEdit1->setFocus();
}

void TForm1::SpinEdit1Change()
{
    // Writing the held value changes the text, which runs this handler again from inside the
    // write; that inner run finds the value in range and draws it.
    if (ui.SpinEdit1->value() > 255)
        ui.SpinEdit1->setValue(255);
    if (ui.SpinEdit1->value() < 0)
        ui.SpinEdit1->setValue(0);
    Button2Click();
}
