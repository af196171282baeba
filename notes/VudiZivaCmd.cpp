// Formatting, fonts, pictures and the small commands of the notes window.
#include "core/ChgPwDlg.h"
#include "core/PicDlg.h"
#include "core/archive/Archive.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "notes/NoteDM.h"
#include "notes/NoteList.h"
#include "notes/NotePics.h"
#include "notes/QelDBRichEdit.h"
#include "notes/VudiZivaFrm.h"

#include "notes/FontNameBox.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPixmap>
#include <QStyle>
#include <QTextBlock>
#include <QToolBar>
#include <QUrl>

namespace notes {

namespace {
const char* const kHelpUrl =
    "A1D1D1C1CDE8BCBCDDDDDDB8B185C9ADCDC1D5C991A585C9E5B8ADC9BCB585B9D585B1BC";
const char* const kHomeUrl = "A1D1D1C1CDE8BCBCDDDDDDB8B185C9ADCDC1D5C991A585C9E5B8ADC9BC";
} // namespace

void TfrmVudiZiva::createFormatButtons() {
    auto add = [this](const char* AName, const QString& AText, const QString& AHint, auto AFunc) {
        QAction* a = tbFormat->addAction(AText);
        a->setObjectName(QLatin1String(AName));
        a->setToolTip(AHint);
        connect(a, &QAction::triggered, this, AFunc);
        return a;
    };
    auto style = [this](auto AChange) {
        return [this, AChange](bool AOn) {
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
    QFont f = btnBold->font();
    f.setBold(true);
    btnBold->setFont(f);
    auto colour = [this](bool ABack) {
        return [this, ABack] {
            QColor c = ABack ? redMaster->currentCharFormat().background().color()
                             : redMaster->currentCharFormat().foreground().color();
            if (!UF_ColorDialog(this, c)) return;
            applyCharFormat([&](QTextCharFormat& F) {
                if (ABack)
                    F.setBackground(c);
                else
                    F.setForeground(c);
            });
        };
    };
    btnColor = add("btnColor", QStringLiteral("가"), QStringLiteral("글자색 변경"), colour(false));
    btnBack = add("btnBack", QStringLiteral("바"), QStringLiteral("바탕색 변경"), colour(true));
    tbFormat->addSeparator();
    btnCut = add("btnCut", QStringLiteral("✂"), QStringLiteral("잘라내기"), [this] {
        if (redMaster->UF_BeginEdit()) redMaster->cut();
    });
    btnCopy =
        add("btnCopy", QStringLiteral("⎘"), QStringLiteral("복사"), [this] { redMaster->copy(); });
    btnPaste = add("btnPaste", QStringLiteral("📋"), QStringLiteral("붙여넣기"), [this] {
        if (redMaster->UF_BeginEdit()) redMaster->paste();
    });
    btnSelectAll = add("btnSelectAll", QStringLiteral("▣"), QStringLiteral("전체선택"),
                       [this] { redMaster->selectAll(); });
    btnUndo = add("btnUndo", QStringLiteral("↶"), QStringLiteral("되돌리기"), [this] {
        if (redMaster->UF_BeginEdit()) redMaster->undo();
    });
    btnRedo = add("btnRedo", QStringLiteral("↷"), QStringLiteral("다시실행"), [this] {
        if (redMaster->UF_BeginEdit()) redMaster->redo();
    });
    tbFormat->addSeparator();
    // adding and removing pictures come with the body tools
    btnPicAdd = add("btnPicAdd", QStringLiteral("사진+"), QStringLiteral("사진 추가"),
                    [this] { UP_AddPictures(); });
    btnPicDel = add("btnPicDel", QStringLiteral("사진-"), QStringLiteral("사진 삭제"),
                    [this] { UP_DeletePicture(); });
    btnPicAdd->setEnabled(false);
    btnPicDel->setEnabled(false);
    tbFormat->addSeparator();
    QAction* edit = tbFormat->addAction(QStringLiteral("수정"));
    edit->setObjectName(QStringLiteral("btnEdit"));
    edit->setToolTip(QStringLiteral("내용 수정"));
    connect(edit, &QAction::triggered, itmEdit, &QAction::trigger);
    connect(itmEdit, &QAction::enabledChanged, edit, &QAction::setEnabled);

    connect(cbxFontName, &TFontNameBox::FamilyChosen, this, [this](const QString& AFamily) {
        if (u_SetFont) return;
        redMaster->setFocus();
        const QString family = AFamily;
        applyCharFormat([&](QTextCharFormat& F) { F.setFontFamilies({family}); });
    });
    connect(cbxFontSize, &QComboBox::textActivated, this, [this](const QString& AText) {
        if (u_SetFont) return;
        bool ok = false;
        const double size = AText.toDouble(&ok);
        if (!ok || size <= 0) return;
        redMaster->setFocus();
        applyCharFormat([&](QTextCharFormat& F) { F.setFontPointSize(size); });
    });
}

void TfrmVudiZiva::createBodyMenu() {
    pmBody = new QMenu(this);
    auto add = [this](const QString& AText, auto AFunc) {
        QAction* a = pmBody->addAction(AText);
        connect(a, &QAction::triggered, this, AFunc);
        return a;
    };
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
        if (!UF_FontDialog(this, font)) return;
        applyCharFormat([&](QTextCharFormat& F) { F.setFont(font); });
        redMaster->setFocus();
    });
    itmBackB = add(QStringLiteral("바탕색 변경(&B)"), [this] { btnBack->trigger(); });
    redMaster->viewport()->installEventFilter(this);
    // paste follows what the clipboard holds now
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { updateSelection(); });
    connect(redMaster, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        updateSelection();
        pmBody->popup(redMaster->viewport()->mapToGlobal(APos));
    });
}

void TfrmVudiZiva::applyCharFormat(const std::function<void(QTextCharFormat&)>& AChange) {
    // formatting is an edit: only while the entry can be edited
    if (!redMaster->UF_BeginEdit()) {
        updateSelection();
        return;
    }
    QTextCharFormat f;
    AChange(f);
    redMaster->mergeCurrentCharFormat(f);
    updateState();
}

void TfrmVudiZiva::applyFont(bool AWholeBody) {
    QTextCharFormat f;
    f.setFont(u_Font);
    f.setForeground(u_FontColor);
    redMaster->document()->setDefaultFont(u_Font);
    redMaster->setFont(u_Font);
    if (AWholeBody && redMaster->document()->isEmpty()) {
        QTextCursor c(redMaster->document());
        c.select(QTextCursor::Document);
        c.setCharFormat(f);
        c.setBlockCharFormat(f);
    }
    redMaster->setCurrentCharFormat(f);
    showFontCombo();
}

void TfrmVudiZiva::showFontCombo() {
    u_SetFont = true;
    const QTextCharFormat f = redMaster->currentCharFormat();
    const QStringList fam = f.fontFamilies().toStringList();
    const QString family = fam.isEmpty() ? redMaster->document()->defaultFont().family() : fam[0];
    cbxFontName->UP_ShowFamily(family);
    const double pt = f.fontPointSize() > 0 ? f.fontPointSize()
                                            : redMaster->document()->defaultFont().pointSizeF();
    cbxFontSize->setCurrentText(QString::number(pt));
    btnBold->setChecked(f.fontWeight() >= QFont::Bold);
    btnItalic->setChecked(f.fontItalic());
    btnUnderline->setChecked(f.fontUnderline());
    btnStrike->setChecked(f.fontStrikeOut());
    u_SetFont = false;
}

void TfrmVudiZiva::updateSelection() {
    if (!btnCopy) return;
    const QTextCursor c = redMaster->textCursor();
    lbPos->setText(QStringLiteral("%1:%2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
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
    for (QAction* a : {itmCutB, itmDeleteB, itmFontB, itmBackB})
        a->setEnabled(btnCut->isEnabled());
    for (QAction* a : {btnBold, btnItalic, btnUnderline, btnStrike, btnColor, btnBack})
        a->setEnabled(editable);
}

void TfrmVudiZiva::UP_ChooseFont() {
    QFont font = u_Font;
    if (!UF_FontDialog(this, font)) return;
    TIniFile ini(UF_UserIniPath());
    ini.BeginUpdate();
    ini.WriteString(QStringLiteral("TfrmVudiZiva"), QStringLiteral("FontName"), font.family());
    ini.WriteInteger(QStringLiteral("TfrmVudiZiva"), QStringLiteral("FontSize"),
                     qRound(font.pointSizeF()));
    ini.WriteInteger(QStringLiteral("TfrmVudiZiva"), QStringLiteral("FontColor"),
                     UF_ColorToInt(u_FontColor));
    ini.EndUpdate();
    u_Font = QFont(font.family(), qRound(font.pointSizeF()));
    applyFont(false);
}

void TfrmVudiZiva::UP_LoadThumbs() {
    lstPhoto->clear();
    u_PicCount = 0;
    lstPhoto->hide();
    const int seq = u_List->UF_CurrentSeq();
    if (!seq) return;
    const TNoteThumbs thumbs = UF_LoadNoteThumbs(seq);
    u_PicCount = thumbs.Counter;
    for (const TNoteThumb& t : thumbs.Thumbs) {
        QPixmap pm;
        pm.loadFromData(t.Jpeg, "JPG");
        auto* item = new QListWidgetItem(QIcon(pm), QString(), lstPhoto);
        item->setData(Qt::UserRole, t.FileName);
        item->setSizeHint(QSize(126, 126));
    }
    if (lstPhoto->count() > 0) {
        lstPhoto->setCurrentRow(0);
        lstPhoto->show();
    }
    btnPicDel->setEnabled(lstPhoto->count() > 0);
    if (!thumbs.Failed.isEmpty())
        UP_MsgError(this, windowTitle(), QStringLiteral("사진을 읽을 수 없습니다!"),
                    thumbs.Failed.join(QStringLiteral(", ")));
}

void TfrmVudiZiva::UP_ViewPicture() {
    QListWidgetItem* item = lstPhoto->currentItem();
    const int seq = u_List->UF_CurrentSeq();
    if (!item || !seq) return;
    QByteArray jpg;
    try {
        jpg = UF_ReadNotePhoto(seq, item->data(Qt::UserRole).toString());
    } catch (const EArchiveError& e) {
        UP_MsgError(this, windowTitle(), QStringLiteral("사진을 읽을 수 없습니다!"), e.Message);
        return;
    }
    auto* dlg = new TdlgPic(this);
    dlg->d_Jpg = jpg;
    dlg->move(0, 0);
    dlg->ShowModeless();
}

void TfrmVudiZiva::UP_ChangePassword() {
    TdlgChgPw d(this);
    d.ReadPasswd = [this](QWidget* AHND) { return DM->UF_TryGetBaseValue(AHND); };
    d.WritePasswd = [this](QWidget* AHND, const QString& AValue) {
        return DM->UF_ChgBaseValue(AHND, AValue);
    };
    UF_ExecModal(&d);
}

void TfrmVudiZiva::UP_OpenHelp(bool AHome) {
    QDesktopServices::openUrl(QUrl(UF_DecodeSecret(QLatin1String(AHome ? kHomeUrl : kHelpUrl))));
}

void TfrmVudiZiva::UP_OpenLink(const QString& AUrl) {
    const QString t = AUrl.trimmed();
    if (t.isEmpty()) return;
    QUrl url = QUrl::fromUserInput(t);
    QDesktopServices::openUrl(url);
}

bool TfrmVudiZiva::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == redMaster->viewport()) {
        // a file dropped from the shell on the body is imported, not inserted as its name
        const QEvent::Type t = AEvent->type();
        if (t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(AEvent);
            const QList<QUrl> urls = d->mimeData()->urls();
            if (!urls.isEmpty() && urls[0].isLocalFile()) {
                d->acceptProposedAction();
                if (t == QEvent::Drop) dropEvent(d);
                return true;
            }
        }
    }
    if (AWatched == redMaster && AEvent->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(AEvent);
        if (k->key() == Qt::Key_Insert && k->modifiers() == Qt::NoModifier) {
            redMaster->setOverwriteMode(!redMaster->overwriteMode());
            lbIns->setText(redMaster->overwriteMode() ? QStringLiteral("수정")
                                                      : QStringLiteral("삽입"));
            return true;
        }
    }
    return TfrmChild::eventFilter(AWatched, AEvent);
}

} // namespace notes
