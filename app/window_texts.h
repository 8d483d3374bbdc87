// The assessment window's texts in its two spellings: the corrected Spanish captions and the
// original layout's, as the report's spelling setting chooses.
#pragma once

#include <QString>

namespace Ui {
class TForm1;
}

// One text of the assessment window: the control, its original text and its corrected one.
struct TWindowText {
    const char* Control;
    const char* Design;
    const char* Corrected;
};
// Every text of the assessment window that the corrected spelling changes.
const TWindowText* WindowTexts();
int WindowTextCount();

// Sets the assessment window's captions to their corrected spelling (or back to the original
// layout's), keeping each caption's right edge where the layout puts it.
void ApplyWindowTexts(Ui::TForm1& AForm, bool ACorrected);

// What a refused key in a numeric field says.
QString RefusedKeyText(bool ACorrected);
