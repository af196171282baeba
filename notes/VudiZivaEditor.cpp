/*
 * Builds and drives the notes window's editing panel: a format toolbar, a title line with the
 * gbn_yn check box, and the rich edit body with room beside it. The panel is tied to the list
 * query qrList. UP_ShowRow fills the widgets from the current row and makes them read-only,
 * UP_BeginRowEdit puts the row into edit and unlocks the body, and UF_PostRow writes the wrap flag
 * and any changed body back, posts, and returns to read-only. Every formatting command goes
 * through applyCharFormat, which first asks the body to begin editing. u_Showing and u_SetFont
 * mark updates made by code so that title and font box changes are not taken as user input.
 */
#include "notes/VudiZivaEditor.h"

#include "core/db/Query.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "notes/FontNameBox.h"
#include "notes/NoteIcons.h"
#include "notes/NoteList.h"
#include "notes/QelDBRichEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QTextBlock>
#include <QToolBar>
#include <QVBoxLayout>

namespace notes {

namespace {
// Field names in the list query for the title, the word-wrap flag and the check-box flag; both
// flags are stored as "1" or "0".
const QString kTtl = QStringLiteral("ttl");
const QString kWw = QStringLiteral("ww");
const QString kGbn = QStringLiteral("gbn_yn");

// The picture of each toolbar button.
QString iconOf(const char* AButton) {
    // Built once; for a name not in the table, value returns an empty string.
    static const QHash<QByteArray, QString> names{
        {"btnBold", QStringLiteral("format-text-bold")},
        {"btnItalic", QStringLiteral("format-text-italic")},
        {"btnUnderline", QStringLiteral("format-text-underline")},
        {"btnStrike", QStringLiteral("format-text-strikethrough")},
        {"btnColor", QStringLiteral("text-color")},
        {"btnBack", QStringLiteral("back-color")},
        {"btnCut", QStringLiteral("edit-cut")},
        {"btnCopy", QStringLiteral("edit-copy")},
        {"btnPaste", QStringLiteral("edit-paste")},
        {"btnSelectAll", QStringLiteral("edit-select-all")},
        {"btnUndo", QStringLiteral("edit-undo")},
        {"btnRedo", QStringLiteral("edit-redo")},
        {"btnPicAdd", QStringLiteral("picture-add")},
        {"btnPicDel", QStringLiteral("picture-remove")},
        {"btnEdit", QStringLiteral("accessories-text-editor")},
    };
    return names.value(QByteArray(AButton));
}
} // namespace

TVudiZivaEditor::TVudiZivaEditor(TNoteList* AList, QWidget* AOwner)
    : QObject(AOwner), u_List(AList), owner_(AOwner) {
    // The default body font until UP_ChooseFont replaces it.
    u_Font = QFont(QStringLiteral("굴림체"), 10);
    pnRight = new QWidget(AOwner);
    pnRight->setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(pnRight);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    tbFormat = new QToolBar(pnRight);
    tbFormat->setIconSize(QSize(16, 16));
    cbxFontName = new TFontNameBox(tbFormat);
    cbxFontName->setObjectName(QStringLiteral("cbxFontName"));
    cbxFontSize = new QComboBox(tbFormat);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cbxFontSize->addItem(QString::number(s));
    cbxFontSize->setEditable(true);
    // wide enough for "72" in the box and in its list (narrower, Qt
    // elides the sizes to "…")
    cbxFontSize->setMinimumContentsLength(3);
    cbxFontSize->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The popup list is made wide enough for its widest entry plus a scroll bar and the frame on
    // both sides, with 8 pixels to spare.
    cbxFontSize->view()->setMinimumWidth(
        cbxFontSize->view()->sizeHintForColumn(0) +
        cbxFontSize->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
        2 * cbxFontSize->view()->frameWidth() + 8);
    tbFormat->addWidget(cbxFontName);
    tbFormat->addWidget(cbxFontSize);
    tbFormat->addSeparator();
    createFormatButtons();
    lay->addWidget(tbFormat);

    pnTitle = new QWidget(pnRight);
    auto* tl = new QHBoxLayout(pnTitle);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(2);
    edTitle = new QLineEdit(pnTitle);
    edTitle->setObjectName(QStringLiteral("edTitle"));
    edTitle->setMaxLength(250);
    ckxGbn = new QCheckBox(QStringLiteral("분류"), pnTitle);
    ckxGbn->setObjectName(QStringLiteral("ckxGbn"));
    tl->addWidget(edTitle, 1);
    tl->addWidget(ckxGbn);
    // Each user edit is written straight into the title field; u_Showing keeps loads by code from
    // being written back.
    connect(edTitle, &QLineEdit::textEdited, this, [this](const QString& A) {
        if (!u_Showing) UP_SetTitle(A);
    });
    // clicked fires only for user clicks, never for setChecked.
    connect(ckxGbn, &QCheckBox::clicked, this, [this](bool A) { gbnClicked(A); });
    lay->addWidget(pnTitle);

    auto* body = new QWidget(pnRight);
    bodyLayout_ = new QHBoxLayout(body);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    redMaster = new TQelDBRichEdit(body);
    redMaster->setObjectName(QStringLiteral("redMaster"));
    redMaster->setFrameShape(QFrame::NoFrame);
    redMaster->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redMaster->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Supplies the current entry's stored body, or a null QVariant when there is no entry.
    redMaster->OnFetch = [this] {
        const int seq = u_List->UF_CurrentSeq();
        return seq ? u_List->UF_Body(seq) : QVariant();
    };
    // The body may begin editing only when there is a current row, which is then put into edit
    // state.
    redMaster->OnBeginEdit = [this] {
        if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return false;
        UP_BeginRowEdit();
        return true;
    };
    redMaster->OnReset = [] {}; // Esc never throws the typed text away
    redMaster->installEventFilter(this);
    // Moving the caret or the selection refreshes the position text and the enabled state of the
    // edit commands.
    connect(redMaster, &QTextEdit::cursorPositionChanged, this, [this] { UP_UpdateSelection(); });
    connect(redMaster, &QTextEdit::selectionChanged, this, [this] { UP_UpdateSelection(); });
    // The font boxes and style buttons follow the format at the caret.
    connect(redMaster, &QTextEdit::currentCharFormatChanged, this, [this] { showFontCombo(); });
    connect(redMaster, &TQelDBRichEdit::ModificationChanged, this, [this] { emit Changed(); });
    connect(redMaster, &TQelDBRichEdit::URLClick, this, [this](const QString& AUrl) {
        if (!AUrl.isEmpty()) emit LinkClicked(AUrl);
    });
    // The context menu is opened by hand as pmBody, through customContextMenuRequested.
    redMaster->setContextMenuPolicy(Qt::CustomContextMenu);
    // Stretch 1 lets the body take the spare width; widgets added beside it keep their own size.
    bodyLayout_->addWidget(redMaster, 1);
    lay->addWidget(body, 1);
    createBodyMenu();
}

void TVudiZivaEditor::UP_AddBeside(QWidget* AWidget) {
    // Widgets added here sit after the rich edit in its row and take no stretch.
    bodyLayout_->addWidget(AWidget);
}

void TVudiZivaEditor::createFormatButtons() {
    // the text stays the action's name; the toolbar shows the picture
    auto add = [this](const char* AName, const QString& AText, const QString& AHint, auto AFunc) {
        QAction* a = tbFormat->addAction(UF_NoteIcon(iconOf(AName)), AText);
        a->setObjectName(QLatin1String(AName));
        a->setToolTip(AHint);
        connect(a, &QAction::triggered, this, AFunc);
        return a;
    };
    // style turns a (format, on) setter into a triggered handler, so the action's checked state
    // decides on or off. Checking Bold, for example, merges weight Bold into the selection.
    auto style = [this](auto AChange) {
        return [this, AChange](bool AOn) {
            // Capturing by reference works because applyCharFormat runs the change before it
            // returns.
            applyCharFormat([&](QTextCharFormat& F) { AChange(F, AOn); });
        };
    };
    btnBold = add("btnBold", QStringLiteral("B"), QStringLiteral("굵은 글꼴"),
                  style([](QTextCharFormat& F, bool A) {
                      F.setFontWeight(A ? QFont::Bold : QFont::Normal);
                  }));
    btnItalic = add("btnItalic", QStringLiteral("I"), QStringLiteral("기울임꼴"),
                    style([](QTextCharFormat& F, bool A) { F.setFontItalic(A); }));
    btnUnderline = add("btnUnderline", QStringLiteral("U"), QStringLiteral("밑줄"),
                       style([](QTextCharFormat& F, bool A) { F.setFontUnderline(A); }));
    btnStrike = add("btnStrike", QStringLiteral("S"), QString(),
                    style([](QTextCharFormat& F, bool A) { F.setFontStrikeOut(A); }));
    for (QAction* a : {btnBold, btnItalic, btnUnderline, btnStrike})
        a->setCheckable(true);
    auto colour = [this](bool ABack) {
        return [this, ABack] {
            // The colour dialog starts from the caret's current colour; cancelling it changes
            // nothing.
            QColor c = ABack ? redMaster->currentCharFormat().background().color()
                             : redMaster->currentCharFormat().foreground().color();
            if (!UF_ColorDialog(owner_, c)) return;
            applyCharFormat([&](QTextCharFormat& F) {
                if (ABack)
                    F.setBackground(c);
                else
                    F.setForeground(c);
            });
        };
    };
    btnColor =
        add("btnColor", QStringLiteral("글자색"), QStringLiteral("글자색 변경"), colour(false));
    btnBack = add("btnBack", QStringLiteral("바탕색"), QStringLiteral("바탕색 변경"), colour(true));
    tbFormat->addSeparator();
    // Commands that change the body first ask it to begin editing; copy and select all do not.
    btnCut = add("btnCut", QStringLiteral("잘라내기"), QStringLiteral("잘라내기"), [this] {
        if (redMaster->UF_BeginEdit()) redMaster->cut();
    });
    btnCopy = add("btnCopy", QStringLiteral("복사"), QStringLiteral("복사"),
                  [this] { redMaster->copy(); });
    btnPaste = add("btnPaste", QStringLiteral("붙여넣기"), QStringLiteral("붙여넣기"), [this] {
        if (redMaster->UF_BeginEdit()) redMaster->paste();
    });
    btnSelectAll = add("btnSelectAll", QStringLiteral("전체선택"), QStringLiteral("전체선택"),
                       [this] { redMaster->selectAll(); });
    btnUndo = add("btnUndo", QStringLiteral("되돌리기"), QStringLiteral("되돌리기"), [this] {
        if (redMaster->UF_BeginEdit()) redMaster->undo();
    });
    btnRedo = add("btnRedo", QStringLiteral("다시실행"), QStringLiteral("다시실행"), [this] {
        if (redMaster->UF_BeginEdit()) redMaster->redo();
    });
    tbFormat->addSeparator();
    // adding and removing pictures come with the body tools
    auto command = [this](const char* AName, const QString& AText, const QString& AHint) {
        QAction* a = tbFormat->addAction(UF_NoteIcon(iconOf(AName)), AText);
        a->setObjectName(QLatin1String(AName));
        a->setToolTip(AHint);
        return a;
    };
    btnPicAdd = command("btnPicAdd", QStringLiteral("사진 추가"), QStringLiteral("사진 추가"));
    btnPicDel = command("btnPicDel", QStringLiteral("사진 삭제"), QStringLiteral("사진 삭제"));
    // The picture actions start disabled.
    btnPicAdd->setEnabled(false);
    btnPicDel->setEnabled(false);
    tbFormat->addSeparator();
    btnEdit = command("btnEdit", QStringLiteral("내용 수정"), QStringLiteral("내용 수정"));

    connect(cbxFontName, &TFontNameBox::FamilyChosen, this, [this](const QString& AFamily) {
        // While showFontCombo sets the boxes, u_SetFont is true, so that update is not applied
        // back as a format change.
        if (u_SetFont) return;
        redMaster->setFocus();
        const QString family = AFamily;
        applyCharFormat([&](QTextCharFormat& F) { F.setFontFamilies({family}); });
    });
    connect(cbxFontSize, &QComboBox::textActivated, this, [this](const QString& AText) {
        if (u_SetFont) return;
        bool ok = false;
        const double size = AText.toDouble(&ok);
        // Typed sizes that are not numbers, or are zero or negative, are ignored: "abc" and "0" do
        // nothing, while "10.5" applies 10.5 points.
        if (!ok || size <= 0) return;
        redMaster->setFocus();
        applyCharFormat([&](QTextCharFormat& F) { F.setFontPointSize(size); });
    });
}

void TVudiZivaEditor::createBodyMenu() {
    pmBody = new QMenu(owner_);
    auto add = [this](const QString& AText, auto AFunc) {
        QAction* a = pmBody->addAction(AText);
        connect(a, &QAction::triggered, this, AFunc);
        return a;
    };
    // The menu items trigger the toolbar actions, so both run the same handler and the same
    // editing checks.
    itmUndoB = add(QStringLiteral("실행 취소(&U)"), [this] { btnUndo->trigger(); });
    pmBody->addSeparator();
    itmCutB = add(QStringLiteral("잘라내기(&T)"), [this] { btnCut->trigger(); });
    itmCopyB = add(QStringLiteral("복사(&C)"), [this] { btnCopy->trigger(); });
    itmPasteB = add(QStringLiteral("붙여넣기(&P)"), [this] { btnPaste->trigger(); });
    itmDeleteB = add(QStringLiteral("삭제(&D)"), [this] {
        if (redMaster->UF_BeginEdit()) redMaster->textCursor().removeSelectedText();
    });
    pmBody->addSeparator();
    itmSelectAllB = add(QStringLiteral("모두 선택(&A)"), [this] { redMaster->selectAll(); });
    pmBody->addSeparator();
    itmFontB = add(QStringLiteral("글꼴 변경(&F)"), [this] {
        QFont font = redMaster->currentCharFormat().font();
        if (!UF_FontDialog(owner_, font)) return;
        applyCharFormat([&](QTextCharFormat& F) { F.setFont(font); });
        redMaster->setFocus();
    });
    itmBackB = add(QStringLiteral("바탕색 변경(&B)"), [this] { btnBack->trigger(); });
    // The viewport is filtered so that files dropped on the body can be caught in eventFilter.
    redMaster->viewport()->installEventFilter(this);
    // paste follows what the clipboard holds now
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { UP_UpdateSelection(); });
    // Enabled states are refreshed before the menu opens, so they match the selection and
    // clipboard at that moment.
    connect(redMaster, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        UP_UpdateSelection();
        pmBody->popup(redMaster->viewport()->mapToGlobal(APos));
    });
}

bool TVudiZivaEditor::UF_Editing() const {
    const TQuery* q = u_List->qrList;
    // Editing means the query is open and in any state other than browse.
    return q->Active() && q->State() != TQuery::dsBrowse;
}

void TVudiZivaEditor::UP_SetReadOnly(bool AOn) {
    // Read-only also greys the font boxes and switches the panel background between the button
    // colour and the window colour.
    redMaster->SetReadOnlyLink(AOn);
    cbxFontName->setEnabled(!AOn);
    cbxFontSize->setEnabled(!AOn);
    const QColor panel = AOn ? G_ClrButton : G_ClrWindow;
    if (pnRight->palette().color(QPalette::Window) != panel) {
        // a palette change reaches every child: only when it changes
        QPalette p = pnRight->palette();
        p.setColor(QPalette::Window, panel);
        pnRight->setPalette(p);
    }
    emit Changed();
}

void TVudiZivaEditor::UP_ShowRow() {
    TQuery* q = u_List->qrList;
    const bool rows = q->Active() && !q->IsEmpty();
    {
        // u_Showing brackets the field loads so the title and check box changes are not taken as
        // user edits.
        u_Showing = true;
        edTitle->setText(rows ? q->FieldByName(kTtl).AsString() : QString());
        edTitle->setCursorPosition(0);
        // A flag is on only for the exact value "1"; with no rows, the title is emptied and the
        // box unchecked.
        ckxGbn->setChecked(rows && q->FieldByName(kGbn).AsString() == QLatin1String("1"));
        u_Showing = false;
    }
    // A shown row always starts read-only; editing begins through UP_BeginRowEdit.
    UP_SetReadOnly(true);
    redMaster->UP_EditingChanged(UF_Editing());
    // Word wrap follows the row's ww flag and is off when there are no rows.
    UP_SetWordWrap(rows && q->FieldByName(kWw).AsString() == QLatin1String("1"));
    redMaster->UP_DataChanged();
}

void TVudiZivaEditor::UP_SetWordWrap(bool AOn) {
    // Listeners hear the new wrap state before the body switches to it.
    emit WordWrapChanged(AOn);
    redMaster->UP_SetWrap(AOn);
    // Without wrap, the horizontal scroll bar stays on; with wrap it is not needed.
    redMaster->setHorizontalScrollBarPolicy(AOn ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void TVudiZivaEditor::UP_BeginRowEdit() {
    TQuery* q = u_List->qrList;
    // Only a row in browse state is put into edit. A row already in edit is left as it is, so
    // repeated calls do no harm.
    if (q->State() == TQuery::dsBrowse) q->Edit();
    redMaster->UP_EditingChanged(true);
    UP_SetReadOnly(false);
}

void TVudiZivaEditor::UP_SetTitle(const QString& AText) {
    // The line edit is written only when its text differs, so typing in it is not disturbed by its
    // own echo.
    if (edTitle->text() != AText) {
        u_Showing = true;
        edTitle->setText(AText);
        u_Showing = false;
    }
    // Without a current row only the box changes; otherwise the row enters edit and the title
    // field takes the text.
    if (!u_List->qrList->Active() || u_List->qrList->IsEmpty()) return;
    UP_BeginRowEdit();
    u_List->qrList->FieldByName(kTtl).SetValue(AText);
    emit Changed();
}

void TVudiZivaEditor::gbnClicked(bool AOn) {
    // With no row to hold the flag, or during a load, the click is undone by unchecking the box.
    if (u_Showing || !u_List->qrList->Active() || u_List->qrList->IsEmpty()) {
        ckxGbn->setChecked(false);
        return;
    }
    UP_BeginRowEdit();
    u_List->qrList->FieldByName(kGbn).SetValue(AOn ? QStringLiteral("1") : QStringLiteral("0"));
    // The flag is posted at once rather than waiting for the next post.
    UF_PostRow();
}

bool TVudiZivaEditor::UF_PostRow() {
    TQuery* q = u_List->qrList;
    // There is nothing to post while the query is closed or browsing, so false is returned.
    if (!q->Active() || q->State() == TQuery::dsBrowse) return false;
    const int seq = u_List->UF_CurrentSeq();
    // The wrap flag is saved from the body's wrap mode: NoWrap writes "0", any other mode "1".
    q->FieldByName(kWw).SetValue(
        redMaster->lineWrapMode() == QTextEdit::NoWrap ? QStringLiteral("0") : QStringLiteral("1"));
    // The body is written only when changed, and the document's modified flag is then cleared so a
    // later post does not write it again.
    if (redMaster->UF_Changed()) {
        u_List->UP_SetBody(seq, redMaster->UF_FieldValue());
        redMaster->document()->setModified(false);
    }
    q->Post();
    redMaster->UP_EditingChanged(false);
    UP_SetReadOnly(true);
    // the entry's title or folder switch may have changed
    if (seq) emit Posted(seq);
    return true;
}

void TVudiZivaEditor::UP_BeginEdit() {
    TQuery* q = u_List->qrList;
    if (!q->Active() || q->IsEmpty()) return;
    // The caret goes back to its old position after editing begins, clamped to characterCount() -
    // 1, which is 0 in an empty document.
    const int pos = redMaster->textCursor().position();
    UP_BeginRowEdit();
    QTextCursor c = redMaster->textCursor();
    c.setPosition(std::min(pos, redMaster->document()->characterCount() - 1));
    redMaster->setTextCursor(c);
    // An empty body takes the user font and colour, so the first typed text uses them.
    if (redMaster->document()->isEmpty()) UP_ApplyFont(true);
    emit Changed();
    redMaster->setFocus();
}

void TVudiZivaEditor::UP_ToggleWordWrap() {
    TQuery* q = u_List->qrList;
    if (!q->Active() || q->IsEmpty()) return;
    // This is a toggle: a body at NoWrap turns wrap on, and any other mode turns it off. The row
    // enters edit so the new ww value is kept at the next post.
    const bool on = redMaster->lineWrapMode() == QTextEdit::NoWrap;
    UP_SetWordWrap(on);
    UP_BeginRowEdit();
    q->FieldByName(kWw).SetValue(on ? QStringLiteral("1") : QStringLiteral("0"));
    emit Changed();
}

void TVudiZivaEditor::UP_ChooseFont() {
    QFont font = u_Font;
    if (!UF_FontDialog(owner_, font)) return;
    // The family, the rounded point size and the colour are written to the user ini in one update.
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    ini.WriteString(QStringLiteral("TfrmVudiZiva"), QStringLiteral("FontName"), font.family());
    ini.WriteInteger(QStringLiteral("TfrmVudiZiva"), QStringLiteral("FontSize"),
                     qRound(font.pointSizeF()));
    ini.WriteInteger(QStringLiteral("TfrmVudiZiva"), QStringLiteral("FontColor"),
                     UF_ColorToInt(u_FontColor));
    ini.EndUpdate();
    // The kept font has only the family and the rounded size, so 10.5 pt becomes 11 and the style
    // is dropped.
    u_Font = QFont(font.family(), qRound(font.pointSizeF()));
    UP_ApplyFont(false);
}

void TVudiZivaEditor::applyCharFormat(const std::function<void(QTextCharFormat&)>& AChange) {
    // formatting is an edit: only while the entry can be edited
    if (!redMaster->UF_BeginEdit()) {
        // When editing is refused, the enabled states are refreshed instead and nothing is
        // formatted.
        UP_UpdateSelection();
        return;
    }
    // Only the properties AChange sets are merged into the selection (or into the typing format
    // when nothing is selected); all others stay as they were.
    QTextCharFormat f;
    AChange(f);
    redMaster->mergeCurrentCharFormat(f);
    emit Changed();
}

void TVudiZivaEditor::UP_ApplyFont(bool AWholeBody) {
    QTextCharFormat f;
    f.setFont(u_Font);
    f.setForeground(u_FontColor);
    redMaster->document()->setDefaultFont(u_Font);
    redMaster->setFont(u_Font);
    // Whole-body formatting touches only an empty document, where setting both the char and block
    // format makes typed text start in the font and colour.
    if (AWholeBody && redMaster->document()->isEmpty()) {
        QTextCursor c(redMaster->document());
        c.select(QTextCursor::Document);
        c.setCharFormat(f);
        c.setBlockCharFormat(f);
    }
    // The typing format is set in every case, so new text at the caret uses the font.
    redMaster->setCurrentCharFormat(f);
    showFontCombo();
}

void TVudiZivaEditor::showFontCombo() {
    u_SetFont = true;
    const QTextCharFormat f = redMaster->currentCharFormat();
    const QStringList fam = f.fontFamilies().toStringList();
    // Falls back to the document's default font when the format sets no family, or no size (a
    // point size of 0 means unset).
    const QString family = fam.isEmpty() ? redMaster->document()->defaultFont().family() : fam[0];
    cbxFontName->UP_ShowFamily(family);
    const double pt = f.fontPointSize() > 0 ? f.fontPointSize()
                                            : redMaster->document()->defaultFont().pointSizeF();
    cbxFontSize->setCurrentText(QString::number(pt));
    // Using >= Bold means heavier weights show as bold too.
    btnBold->setChecked(f.fontWeight() >= QFont::Bold);
    btnItalic->setChecked(f.fontItalic());
    btnUnderline->setChecked(f.fontUnderline());
    btnStrike->setChecked(f.fontStrikeOut());
    u_SetFont = false;
}

void TVudiZivaEditor::UP_UpdateButtons(bool ARows) {
    // Adding pictures only needs a row. The format and edit actions are enabled with rows, and
    // paste is then narrowed to an editable body.
    btnPicAdd->setEnabled(ARows);
    const bool editable = ARows && UF_Editing() && !redMaster->ReadOnlyLink();
    for (QAction* a : {btnBold, btnItalic, btnUnderline, btnStrike, btnColor, btnBack, btnPaste,
                       btnSelectAll, btnCopy, btnCut, btnUndo, btnRedo})
        a->setEnabled(ARows);
    btnPaste->setEnabled(editable);
}

void TVudiZivaEditor::UP_UpdateSelection() {
    if (!itmBackB) return; // still being built
    const QTextCursor c = redMaster->textCursor();
    // Shows the caret position as line:column, both counted from 1, so the start of the third
    // paragraph gives 3:1.
    emit CaretMoved(QStringLiteral("%1:%2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
    const bool sel = c.hasSelection();
    const bool editable = UF_Editing() && !redMaster->ReadOnlyLink();
    btnCopy->setEnabled(sel);
    btnCut->setEnabled(sel && editable);
    btnPaste->setEnabled(editable && redMaster->canPaste());
    btnUndo->setEnabled(editable && redMaster->document()->isUndoAvailable());
    btnRedo->setEnabled(editable && redMaster->document()->isRedoAvailable());
    itmUndoB->setEnabled(btnUndo->isEnabled());
    itmPasteB->setEnabled(btnPaste->isEnabled());
    itmCopyB->setEnabled(btnCopy->isEnabled());
    // The cut, delete, font and background items follow cut: they need a selection in an editable
    // body.
    for (QAction* a : {itmCutB, itmDeleteB, itmFontB, itmBackB})
        a->setEnabled(btnCut->isEnabled());
    for (QAction* a : {btnBold, btnItalic, btnUnderline, btnStrike, btnColor, btnBack})
        a->setEnabled(editable);
}

bool TVudiZivaEditor::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == redMaster->viewport()) {
        // a file dropped from the shell on the body is imported, not inserted as its name
        const QEvent::Type t = AEvent->type();
        if (t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(AEvent);
            const QList<QUrl> urls = d->mimeData()->urls();
            // Only the first URL is checked, and only a local file takes over the drop; other
            // drops fall through to normal text handling.
            if (!urls.isEmpty() && urls[0].isLocalFile()) {
                // Drag enter and drag move must be accepted as well, or the drop would never
                // arrive.
                d->acceptProposedAction();
                if (t == QEvent::Drop) emit FileDropped(urls[0].toLocalFile());
                return true;
            }
        }
    }
    if (AWatched == redMaster && AEvent->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(AEvent);
        // Insert with no modifiers toggles overwrite mode and reports the new state; the key is
        // consumed.
        if (k->key() == Qt::Key_Insert && k->modifiers() == Qt::NoModifier) {
            redMaster->setOverwriteMode(!redMaster->overwriteMode());
            emit OverwriteChanged(redMaster->overwriteMode());
            return true;
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

} // namespace notes
