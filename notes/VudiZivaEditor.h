#pragma once
#include <QColor>
#include <QFont>
#include <QObject>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QTextCharFormat;
class QToolBar;
class QWidget;

namespace notes {

class TFontNameBox;
class TNoteList;
class TQelDBRichEdit;

// The right side of the notes window: the formatting bar, the title with
// the folder switch, and the body of the current entry. The body is
// read-only until the row is edited; posting puts body, word wrap and title
// into the list's cache.
class TVudiZivaEditor : public QObject {
    Q_OBJECT
public:
    // AOwner owns the dialogs (font, colour) and the widgets.
    TVudiZivaEditor(TNoteList* AList, QWidget* AOwner);

    QWidget *pnRight, *pnTitle;
    QToolBar* tbFormat;
    TFontNameBox* cbxFontName;
    QComboBox* cbxFontSize;
    QAction *btnBold{}, *btnItalic{}, *btnUnderline{}, *btnStrike{}, *btnColor{}, *btnBack{};
    QAction *btnCut{}, *btnCopy{}, *btnPaste{}, *btnSelectAll{}, *btnUndo{}, *btnRedo{};
    QAction *btnPicAdd{}, *btnPicDel{}, *btnEdit{}; // their commands are the window's
    QMenu* pmBody{};
    QAction *itmUndoB{}, *itmCutB{}, *itmCopyB{}, *itmPasteB{}, *itmDeleteB{}, *itmSelectAllB{},
        *itmFontB{}, *itmBackB{};
    QLineEdit* edTitle;
    QCheckBox* ckxGbn;
    TQelDBRichEdit* redMaster;
    QFont u_Font; // base font of new bodies
    QColor u_FontColor;

    // Puts AWidget at the right of the body (the picture column).
    void UP_AddBeside(QWidget* AWidget);

    bool UF_Editing() const; // the current row is being edited or inserted
    void UP_SetReadOnly(bool AOn);
    // The current row shown: title, folder switch, word wrap and body, read-only.
    void UP_ShowRow();
    void UP_SetWordWrap(bool AOn);
    void UP_BeginRowEdit();
    // Posts the current row into the cache (body, word wrap, title); true
    // when a row was being edited.
    bool UF_PostRow();
    // A title typed (or given) for the current row.
    void UP_SetTitle(const QString& AText);
    void UP_BeginEdit();      // "내용 수정"
    void UP_ToggleWordWrap(); // "자동줄바꿈(&W)"
    void UP_ChooseFont();     // "기본글꼴(&F)"
    // u_Font for new text; AWholeBody also for an empty body.
    void UP_ApplyFont(bool AWholeBody);
    // The buttons that need rows (ARows) or an editable body.
    void UP_UpdateButtons(bool ARows);
    void UP_UpdateSelection();

signals:
    void Changed();                       // the row's edit state or the body changed
    void Posted(int ASeq);                // the row of ASeq was posted into the cache
    void CaretMoved(const QString& APos); // "line:column", both from 1
    void OverwriteChanged(bool AOn);
    void WordWrapChanged(bool AOn);
    void LinkClicked(const QString& AUrl);
    void FileDropped(const QString& AFile); // a file from the shell dropped on the body

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void createFormatButtons();
    void createBodyMenu();
    void gbnClicked(bool AOn);
    void showFontCombo();
    void applyCharFormat(const std::function<void(QTextCharFormat&)>& AChange);

    TNoteList* u_List;
    QWidget* owner_;
    QHBoxLayout* bodyLayout_;
    bool u_Showing = false; // the title and folder switch are being set by the program
    bool u_SetFont = false; // the font lists are being set by the program
};

} // namespace notes
