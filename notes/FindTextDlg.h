#pragma once
#include "core/PopupDlg.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace notes {

class TVudiZivaFind;

// "내용 찾기 및 바꾸기": the text to find, its replacement and the two search
// options. The buttons act on the notes window's body and leave the dialog
// open; the texts and options stay with the window for the next time and F3.
class TdlgFindText : public TdlgPopup {
    Q_OBJECT
public:
    TdlgFindText(TVudiZivaFind* AFind, QWidget* AOwner);

    QLineEdit *edFind, *edReplace;
    QCheckBox *ckxWord, *ckxCase;
    QPushButton *btnFind, *btnReplace, *btnReplaceAll, *btnCancel;

    // Search only: the replacement controls are off.
    void UP_SearchOnly();

private:
    // The options and the find text into the window; false when it is empty.
    bool takeOptions();
    TVudiZivaFind* find_;
};

} // namespace notes
