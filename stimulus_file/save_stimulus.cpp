// Saving the test stimulus exactly as the test image shows it.

#include "bmp_file.h"
#include "window/tform1.h"

void TForm1::Button3Click()
{
    saveBmpFile(ui.Image1->raster(), ui.Edit3->text());
    ui.Button1->setFocus();
}
