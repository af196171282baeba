/*
 * Routes every modal interaction through UF_AskUi, which picks, in this order, an installed test
 * handler, the headless answers written to standard error when LARKSPUR_HEADLESS_ANSWERS is set,
 * or the real Qt boxes and dialogs. The UF_ wrappers fill a TUiRequest for their kind and read
 * back only the TUiAnswer fields that kind uses: code for messages and own dialogs, text for
 * files, folders and input, and color or font for their pickers. realAnswer maps Qt results to the
 * C_Id codes and marks any answer with non-empty text as accepted. The handler lives in one
 * function-local slot, which UF_SetUiHandler replaces and hands back.
 */
#include "core/lib/UiHook.h"

#include "core/lib/LarkLib.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace {

// A function-local static, so the slot exists on first use whatever the order of static
// initialisation.
TUiHandler& handlerSlot() {
    static TUiHandler h;
    return h;
}

const char* kindName(TUiRequest::Kind k) {
    // Indexed by Kind, so the order must follow the enum; a new Kind needs its name at the same
    // position.
    static const char* names[] = {"info",   "error", "yesno", "open",  "save",
                                  "folder", "color", "font",  "input", "modal"};
    return names[k];
}

// Without a display to ask on (LARKSPUR_HEADLESS_ANSWERS set), every box is
// written to standard error and answered as if the user closed it.
TUiAnswer headlessAnswer(const TUiRequest& r) {
    // One line per request with kind, caption, text and detail, so tests can read what would have
    // been shown.
    std::fprintf(stderr, "[%s] %s: %s %s\n", kindName(r.kind), qUtf8Printable(r.caption),
                 qUtf8Printable(r.text), qUtf8Printable(r.detail));
    TUiAnswer a;
    switch (r.kind) {
    case TUiRequest::Info:
    case TUiRequest::Error:
        a.code = C_IdOk;
        break;
    case TUiRequest::YesNo:
        // Answered as if the box were closed: Cancel when the box has one, else No.
        a.code = r.withCancel ? C_IdCancel : C_IdNo;
        break;
    // File, folder, colour, font, input and modal requests get code 0, are not accepted and carry
    // no text, the same as a cancel.
    default:
        a.code = 0;
        break;
    }
    return a;
}

// An error box with a scrollable read-only detail, used for Error requests that carry a detail;
// nothing of its outcome is returned.
void showErrorWindow(QWidget* owner, const QString& caption, const QString& text,
                     const QString& detail) {
    QDialog dlg(owner);
    dlg.setWindowTitle(caption);
    dlg.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    dlg.setFixedSize(420, 360);
    auto* icon = new QLabel(&dlg);
    icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setGeometry(10, 8, 32, 32);
    auto* label = new QLabel(text, &dlg);
    label->move(52, 18);
    label->adjustSize();
    auto* memo = new QPlainTextEdit(detail, &dlg);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::Box);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setGeometry(4, 48, 405, 241);
    auto* close = new QPushButton(QStringLiteral("닫기(&X)"), &dlg);
    close->setGeometry(332, 296, 77, 25);
    QObject::connect(close, &QPushButton::clicked, &dlg, &QDialog::reject);
    // Centred on the primary screen, not on the owner.
    if (QScreen* s = QGuiApplication::primaryScreen())
        dlg.move(s->availableGeometry().center() - dlg.rect().center());
    dlg.exec();
}

int messageBox(QWidget* owner, QMessageBox::Icon icon, const TUiRequest& r,
               QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, r.caption, r.text, buttons, owner);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    UP_FitTitle(&box);
    int res = box.exec();
    // Yes, No and Cancel map to their C_Id codes; any other result, Ok or a close, counts as
    // C_IdOk.
    switch (res) {
    case QMessageBox::Yes:
        return C_IdYes;
    case QMessageBox::No:
        return C_IdNo;
    case QMessageBox::Cancel:
        return C_IdCancel;
    default:
        return C_IdOk;
    }
}

// Shows a file dialog big enough for its columns: the modified date is
// written in full. True when the user chose something.
bool execFileDialog(QFileDialog& ADialog) {
    // At least 760 by 460 pixels; a dialog that is already larger keeps its size.
    ADialog.resize(std::max(ADialog.width(), 760), std::max(ADialog.height(), 460));
    // after the dialog restored its own column widths
    QTimer::singleShot(0, &ADialog, [&ADialog] {
        // Runs once the dialog's own event loop is going; with the dialog as context, the call is
        // dropped if the dialog is gone first.
        for (QTreeView* v : ADialog.findChildren<QTreeView*>()) {
            QHeaderView* h = v->header();
            // Only detail views with a fourth column, the modified date, are adjusted.
            if (h->count() < 4) continue;
            // A fixed sample moment whose fields are all two digits wide, in the system's short
            // format, sets the date column's width, plus 24 pixels.
            const QString sample = QLocale::system().toString(
                QDateTime(QDate(2026, 12, 28), QTime(12, 59, 59)), QLocale::ShortFormat);
            h->resizeSection(3, v->fontMetrics().horizontalAdvance(sample) + 24);
            // The name column gets at least half of the visible width.
            h->resizeSection(0, std::max(h->sectionSize(0), v->viewport()->width() / 2));
        }
    });
    // An accepted dialog with no selected file counts as nothing chosen.
    return ADialog.exec() == QDialog::Accepted && !ADialog.selectedFiles().isEmpty();
}

TUiAnswer realAnswer(const TUiRequest& r, QWidget* owner) {
    TUiAnswer a;
    switch (r.kind) {
    case TUiRequest::Info:
        a.code = messageBox(owner, QMessageBox::Information, r, QMessageBox::Ok);
        break;
    case TUiRequest::Error:
        // Without a detail a plain critical box is enough; with one, the larger error window shows
        // it and the answer is C_IdOk.
        if (r.detail.isEmpty())
            a.code = messageBox(owner, QMessageBox::Critical, r, QMessageBox::Ok);
        else
            showErrorWindow(owner, r.caption, r.text, r.detail), a.code = C_IdOk;
        break;
    case TUiRequest::YesNo:
        a.code = messageBox(owner, QMessageBox::Question, r,
                            r.withCancel ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                         : QMessageBox::Yes | QMessageBox::No);
        break;
    case TUiRequest::OpenFile: {
        QFileDialog dlg(owner, r.caption, r.fileName, r.filter);
        // Several files come back joined by LF, and UF_OpenFilesDialog splits them again.
        dlg.setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (execFileDialog(dlg)) a.text = dlg.selectedFiles().join(QLatin1Char('\n'));
        break;
    }
    case TUiRequest::SaveFile: {
        QFileDialog dlg(owner, r.caption, r.fileName, r.filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        // The dialog appends this suffix to a typed name that has none.
        dlg.setDefaultSuffix(r.defaultExt);
        // the overwrite question is the caller's
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
        // The answer's text is set only when something was chosen, so an empty text means a
        // cancel.
        if (execFileDialog(dlg)) a.text = dlg.selectedFiles().first();
        break;
    }
    case TUiRequest::Folder: {
        QFileDialog dlg(owner, r.caption, r.fileName);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        if (execFileDialog(dlg)) a.text = dlg.selectedFiles().first();
        break;
    }
    case TUiRequest::Color: {
        QColor c = QColorDialog::getColor(r.color, owner, r.caption);
        // A cancelled colour dialog returns an invalid colour.
        a.accepted = c.isValid();
        a.color = c;
        break;
    }
    case TUiRequest::Font: {
        bool ok = false;
        a.font = QFontDialog::getFont(&ok, r.font, owner, r.caption);
        a.accepted = ok;
        break;
    }
    case TUiRequest::Input: {
        bool ok = false;
        // The detail field carries the input's initial text.
        a.text = QInputDialog::getText(owner, r.caption, r.text, QLineEdit::Normal, r.detail, &ok);
        a.accepted = ok;
        break;
    }
    case TUiRequest::Modal:
        // The dialog's own result code; accepted stays false because no text is set.
        a.code = r.dialog->exec();
        break;
    }
    // Any non-empty text, as from the file and folder dialogs, marks the answer accepted.
    a.accepted = a.accepted || !a.text.isEmpty();
    return a;
}

} // namespace

void UP_FitTitle(QMessageBox* ABox) {
    // the title bar's font is the window manager's; a bold one of the box's
    // size, and room for the icon and the three buttons, is a fair measure
    QFont f = ABox->font();
    f.setBold(true);
    // The title's advance in bold, plus 150 pixels for the icon and buttons.
    const int need = QFontMetrics(f).horizontalAdvance(ABox->windowTitle()) + 150;
    auto* grid = qobject_cast<QGridLayout*>(ABox->layout());
    // Boxes whose layout is not a grid are left as they are; for the others, a spacer of that
    // width across every column of a new bottom row makes the layout at least that wide.
    if (!grid) return;
    // the box sizes itself to its layout when shown
    grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

TUiHandler UF_SetUiHandler(TUiHandler handler) {
    // The old handler is moved out before the new one goes in, so the caller can put it back
    // later; an empty handler restores the real dialogs.
    TUiHandler old = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return old;
}

bool UF_HasUiHandler() {
    return bool(handlerSlot());
}

TUiAnswer UF_AskUi(const TUiRequest& request, QWidget* owner) {
    // An installed handler wins over the headless answers, so tests see every request even with
    // the variable set.
    if (handlerSlot()) return handlerSlot()(request);
    if (qEnvironmentVariableIsSet("LARKSPUR_HEADLESS_ANSWERS")) return headlessAnswer(request);
    return realAnswer(request, owner);
}

int UF_ExecModal(QDialog* dialog) {
    // Made modal before any handler sees it; the caption comes from its window title so a handler
    // can tell dialogs apart, and its parent is passed on as the owner.
    dialog->setModal(true);
    TUiRequest r;
    r.kind = TUiRequest::Modal;
    r.dialog = dialog;
    r.caption = dialog->windowTitle();
    return UF_AskUi(r, dialog->parentWidget()).code;
}

QString UF_OpenFileDialog(QWidget* owner, const QString& caption, const QString& fileName,
                          const QString& filter) {
    TUiRequest r{TUiRequest::OpenFile, caption};
    r.fileName = fileName;
    r.filter = filter;
    return UF_AskUi(r, owner).text;
}

QStringList UF_OpenFilesDialog(QWidget* owner, const QString& caption, const QString& fileName,
                               const QString& filter) {
    TUiRequest r{TUiRequest::OpenFile, caption};
    r.fileName = fileName;
    r.filter = filter;
    r.multiple = true;
    // Empty parts are skipped, so a cancelled dialog gives an empty list.
    return UF_AskUi(r, owner).text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString UF_SaveFileDialog(QWidget* owner, const QString& caption, const QString& fileName,
                          const QString& filter, const QString& defaultExt) {
    TUiRequest r{TUiRequest::SaveFile, caption};
    r.fileName = fileName;
    r.filter = filter;
    r.defaultExt = defaultExt;
    // Empty when cancelled.
    return UF_AskUi(r, owner).text;
}

QString UF_FolderDialog(QWidget* owner, const QString& caption, const QString& folder) {
    TUiRequest r{TUiRequest::Folder, caption};
    r.fileName = folder;
    return UF_AskUi(r, owner).text;
}

bool UF_ColorDialog(QWidget* owner, QColor& color) {
    TUiRequest r{TUiRequest::Color};
    r.color = color;
    TUiAnswer a = UF_AskUi(r, owner);
    // Accepted only when the answer also holds a valid colour; otherwise color keeps its old
    // value.
    if (a.accepted && a.color.isValid()) color = a.color;
    return a.accepted && a.color.isValid();
}

bool UF_FontDialog(QWidget* owner, QFont& font) {
    TUiRequest r{TUiRequest::Font};
    r.font = font;
    TUiAnswer a = UF_AskUi(r, owner);
    // font changes only when the answer is accepted.
    if (a.accepted) font = a.font;
    return a.accepted;
}
