#include "notes/QelDBRichEdit.h"

#include "notes/NoteBody.h"
#include "rtf/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace notes {

TQelDBRichEdit::TQelDBRichEdit(QWidget* AParent) : QTextEdit(AParent) {
    setReadOnly(true);
    setAcceptRichText(true);
    setTabChangesFocus(false);
    setLineWrapMode(NoWrap);
    viewport()->setMouseTracking(true); // the link cursor
    watchDocument();
}

void TQelDBRichEdit::watchDocument() {
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        packed_ = QVariant();
        if (alignPending_) return;
        alignPending_ = true;
        QTimer::singleShot(0, this, [this] {
            alignPending_ = false;
            keepAlignedWidth();
        });
    });
    connect(document(), &QTextDocument::modificationChanged, this, [this](bool AChanged) {
        // written back: later changes are packed anew
        if (!AChanged) packed_ = QVariant();
        emit ModificationChanged(AChanged);
    });
}

void TQelDBRichEdit::UP_SetBody(QTextDocument* ADoc, const QVariant& AValue) {
    QTextDocument* old = document();
    ADoc->setDefaultFont(old->defaultFont());
    ADoc->setParent(this);
    // the editor's first document is its own to delete, later ones are ours
    const bool ours = old->parent() == this;
    setDocument(ADoc);
    if (ours) delete old;
    watchDocument();
    packed_ = AValue;
    loaded_ = true;
    ADoc->setModified(true);
    updateInput();
    keepAlignedWidth();
}

// Without word wrap Qt gives the page the view's width only when its layout
// has reported aligned paragraphs, which it learns only by laying them out:
// a body loaded with centred or right-aligned paragraphs would show them at
// the left until the next resize. Give the page the view's width then.
void TQelDBRichEdit::keepAlignedWidth() {
    if (lineWrapMode() != NoWrap) return;
    QTextDocument* doc = document();
    const qreal width = viewport()->width();
    if (doc->pageSize().width() >= width) return;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().alignment() & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)) {
            doc->setPageSize(QSizeF(width, -1));
            return;
        }
    }
}

void TQelDBRichEdit::UP_SetWrap(bool AOn) {
    setLineWrapMode(AOn ? WidgetWidth : NoWrap);
    keepAlignedWidth();
}

void TQelDBRichEdit::updateInput() {
    // typing reaches the text only while the record is edited and loaded
    const bool ro = !(editing_ && loaded_) || readOnlyLink_;
    setReadOnly(ro);
    // a read-only QTextEdit hides its caret; keep it for the line:column
    setTextInteractionFlags(ro ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                     Qt::LinksAccessibleByMouse
                               : Qt::TextEditorInteraction);
}

void TQelDBRichEdit::SetReadOnlyLink(bool AOn) {
    readOnlyLink_ = AOn;
    updateInput();
}

void TQelDBRichEdit::UP_EditingChanged(bool AEditing) {
    editing_ = AEditing;
    updateInput();
}

void TQelDBRichEdit::UP_DataChanged() {
    loaded_ = false;
    LoadMemo();
}

void TQelDBRichEdit::LoadMemo() {
    if (loaded_) return;
    loading_ = true;
    const QFont keep = document()->defaultFont();
    document()->clear();
    document()->setDefaultFont(keep);
    const QVariant value = OnFetch ? OnFetch() : QVariant();
    if (Compress)
        UP_LoadBody(value, document());
    else
        UP_LoadText(value.toByteArray(), document());
    document()->setModified(false);
    document()->clearUndoRedoStacks();
    loaded_ = true;
    loading_ = false;
    moveCursor(QTextCursor::Start);
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateInput();
}

bool TQelDBRichEdit::UF_BeginEdit() {
    if (readOnlyLink_ || !loaded_) return false;
    if (editing_) return true;
    if (!OnBeginEdit || !OnBeginEdit()) return false;
    editing_ = true;
    updateInput();
    return true;
}

QVariant TQelDBRichEdit::UF_FieldValue() const {
    if (!Compress) {
        return document()->isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray))
                                     : QVariant(UF_WriteRtf(document()));
    }
    return packed_.isValid() ? packed_ : UF_BodyValue(document());
}

bool TQelDBRichEdit::UF_Changed() const {
    return loaded_ && document()->isModified();
}

namespace {
// Web and mail addresses in a line of text, as (start, length).
QList<std::pair<int, int>> linksIn(const QString& AText) {
    QList<std::pair<int, int>> out;
    // most lines hold none: skip the expression for them
    if (!AText.contains(QLatin1String("://")) &&
        !AText.contains(QLatin1String("www."), Qt::CaseInsensitive) &&
        !AText.contains(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return out;
    static const QRegularExpression link(
        QStringLiteral(R"((?:https?://|ftp://|www\.|mailto:|file://)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = link.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.append({static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength())});
    }
    return out;
}
} // namespace

QString TQelDBRichEdit::UF_LinkAt(const QPoint& APos) const {
    const QString anchor = anchorAt(APos);
    if (!anchor.isEmpty()) return anchor.trimmed();
    const QTextCursor c = cursorForPosition(APos);
    const QTextBlock block = c.block();
    const int at = c.positionInBlock();
    // the caret position nearest a point past the end of a line is the
    // line's end: only a point over the text itself counts
    if (const QTextLine line = block.layout()->lineForTextPosition(at); line.isValid()) {
        const qreal x = APos.x() + horizontalScrollBar()->value() -
                        document()->documentLayout()->blockBoundingRect(block).x();
        if (x > line.naturalTextWidth() + line.x()) return {};
    }
    const QString text = block.text();
    for (const auto& [start, length] : linksIn(text))
        if (at >= start && at < start + length) return text.mid(start, length).trimmed();
    return {};
}

void TQelDBRichEdit::mouseMoveEvent(QMouseEvent* AEvent) {
    QTextEdit::mouseMoveEvent(AEvent);
    if (AEvent->buttons() != Qt::NoButton) return;
    const bool link = !UF_LinkAt(AEvent->position().toPoint()).isEmpty();
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

// Addresses are shown as links (underlined in the link colour) without
// touching the body's own formatting: only the lines in view are looked at,
// so a body of any size costs the same.
void TQelDBRichEdit::paintEvent(QPaintEvent* AEvent) {
    QTextEdit::paintEvent(AEvent);
    const QTextBlock first = cursorForPosition(QPoint(0, 0)).block();
    const QTextBlock last = cursorForPosition(QPoint(0, viewport()->height())).block();
    if (!first.isValid()) return;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Link), 1));
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        if (b.isVisible()) {
            const QPointF origin = layout->blockBoundingRect(b).topLeft() - scroll;
            QTextLayout* lay = b.layout();
            for (const auto& [start, length] : linksIn(b.text())) {
                for (int i = 0; i < lay->lineCount(); ++i) {
                    const QTextLine line = lay->lineAt(i);
                    const int from = std::max(start, line.textStart());
                    const int to = std::min(start + length, line.textStart() + line.textLength());
                    if (from >= to) continue;
                    const qreal y = origin.y() + line.y() + line.ascent() + 1.5;
                    p.drawLine(QPointF(origin.x() + line.cursorToX(from), y),
                               QPointF(origin.x() + line.cursorToX(to), y));
                }
            }
        }
        if (b == last) break;
    }
}

void TQelDBRichEdit::keyPressEvent(QKeyEvent* AEvent) {
    if (!loaded_) {
        if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) LoadMemo();
        AEvent->accept();
        return;
    }
    if (AEvent->key() == Qt::Key_Escape) {
        if (OnReset) {
            OnReset();
            AEvent->accept();
            return;
        }
        AEvent->ignore();
        return;
    }
    const auto mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    const int key = AEvent->key();
    const bool changes = key == Qt::Key_Delete || key == Qt::Key_Backspace ||
                         key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                         (mods == Qt::ShiftModifier && key == Qt::Key_Insert) ||
                         (mods == Qt::ControlModifier && (key == Qt::Key_V || key == Qt::Key_X)) ||
                         (!(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
                          !AEvent->text().isEmpty() && AEvent->text().at(0).isPrint());
    if (changes && !UF_BeginEdit()) {
        AEvent->accept(); // swallowed: the record cannot be edited now
        return;
    }
    QTextEdit::keyPressEvent(AEvent);
}

void TQelDBRichEdit::mouseReleaseEvent(QMouseEvent* AEvent) {
    QTextEdit::mouseReleaseEvent(AEvent);
    if (AEvent->button() != Qt::LeftButton || textCursor().hasSelection()) return;
    const QString url = UF_LinkAt(AEvent->position().toPoint());
    if (!url.isEmpty()) emit URLClick(url);
}

void TQelDBRichEdit::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    if (!loaded_) {
        LoadMemo();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(AEvent);
}

namespace {
// RTF as other programs put it on the clipboard ("text/rtf", "text/richtext",
// the Windows format names).
bool isRtfFormat(const QString& AFormat) {
    return AFormat.contains(QLatin1String("rtf"), Qt::CaseInsensitive) ||
           AFormat.contains(QLatin1String("richtext"), Qt::CaseInsensitive) ||
           AFormat.contains(QLatin1String("Rich Text"), Qt::CaseInsensitive);
}
} // namespace

bool TQelDBRichEdit::canInsertFromMimeData(const QMimeData* ASource) const {
    if (readOnlyLink_ || !ASource) return false;
    for (const QString& f : ASource->formats())
        if (isRtfFormat(f)) return true;
    return QTextEdit::canInsertFromMimeData(ASource);
}

void TQelDBRichEdit::insertFromMimeData(const QMimeData* ASource) {
    if (!UF_BeginEdit()) return;
    // RTF from other programs first, then Qt's own rich text, then text
    for (const QString& f : ASource->formats())
        if (isRtfFormat(f)) {
            QTextCursor c = textCursor();
            if (UF_InsertRtf(ASource->data(f), c)) {
                setTextCursor(c);
                return;
            }
        }
    QTextEdit::insertFromMimeData(ASource);
}

void TQelDBRichEdit::focusInEvent(QFocusEvent* AEvent) {
    QTextEdit::focusInEvent(AEvent);
    updateInput();
}

} // namespace notes
