/*
 * Formats and parses the numbers a TNumEdit shows, and evaluates the sums of its calculator.
 * TNumEdit keeps its value in u_Value and shows it through UF_FormatNumber. Typed text is parsed
 * back only by UP_Commit, on Enter or on losing focus, with u_Dirty and isModified telling whether
 * anything changed. TCalcPopup evaluates its sum with UF_EvalExpression, puts the result into the
 * edit as modified text and calls UP_Commit, so the calculator's value travels the same path as
 * typing.
 */
#include "core/NumEdit.h"

#include <QAction>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

// Worked example: -1234567.50 with 2 decimals prints as -1234567.50, then zeros and any bare dot
// are stripped to -1234567.5. Commas then go in at index 5 and then index 2, giving -1,234,567.5.
// Zeros are stripped only when there is a dot, so 100 keeps its zeros.
QString UF_FormatNumber(double AValue, int ADecimals) {
    QString s = QString::number(AValue, 'f', ADecimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    // Rounding a small negative value, such as -0.001 with 2 decimals, leaves -0, which is shown
    // as 0.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    const bool neg = s.startsWith(u'-');
    const qsizetype dot = s.indexOf(u'.');
    const qsizetype intEnd = dot < 0 ? s.size() : dot;
    // Inserting from the right keeps the earlier positions valid. The lower bound stops a comma
    // landing right after the minus sign, so -100 stays -100 while -1000 becomes -1,000.
    for (qsizetype i = intEnd - 3; i > (neg ? 1 : 0); i -= 3)
        s.insert(i, u',');
    return s;
}

// Commas are dropped wherever they stand, so 1,2,3 reads as 123. Blank text reads as 0. On false,
// AValue is left unchanged, and infinity and NaN count as false.
bool UF_ParseNumber(const QString& AText, double& AValue) {
    QString s = AText.trimmed();
    s.remove(u',');
    if (s.isEmpty()) {
        AValue = 0;
        return true;
    }
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (ok && std::isfinite(v)) AValue = v;
    return ok && std::isfinite(v);
}

namespace {
// expr := term {(+|-) term}; term := factor {(*|/) factor}; factor := [+|-] (number | '(' expr ')')
class TExprParser {
public:
    // Commas and spaces are stripped first, so 1,200 * 3 + 50 is evaluated as 1200*3+50 = 3650.
    explicit TExprParser(const QString& AText) : s_(AText) { s_.remove(u',').remove(u' '); }
    bool Run(double& AValue) {
        if (!expr(AValue)) return false;
        // The whole text must be consumed: 2)+1 stops at the bracket and fails. A result that
        // overflowed to infinity fails too.
        return p_ == s_.size() && std::isfinite(AValue);
    }

private:
    bool expr(double& v) {
        if (!term(v)) return false;
        while (p_ < s_.size() && (s_[p_] == u'+' || s_[p_] == u'-')) {
            const QChar op = s_[p_++];
            double r = 0;
            if (!term(r)) return false;
            v = op == u'+' ? v + r : v - r;
        }
        return true;
    }
    bool term(double& v) {
        if (!factor(v)) return false;
        while (p_ < s_.size() &&
               (s_[p_] == u'*' || s_[p_] == u'/' || s_[p_] == u'×' || s_[p_] == u'÷')) {
            const QChar op = s_[p_++];
            double r = 0;
            if (!factor(r)) return false;
            if (op == u'*' || op == u'×') {
                v *= r;
            } else {
                // A zero divisor fails the whole sum instead of giving infinity.
                if (r == 0) return false;
                v /= r;
            }
        }
        return true;
    }
    bool factor(double& v) {
        if (p_ >= s_.size()) return false;
        // Signs recurse, so --5 gives 5 and -(2+3) gives -5.
        if (s_[p_] == u'-' || s_[p_] == u'+') {
            const bool neg = s_[p_++] == u'-';
            if (!factor(v)) return false;
            if (neg) v = -v;
            return true;
        }
        if (s_[p_] == u'(') {
            ++p_;
            if (!expr(v) || p_ >= s_.size() || s_[p_] != u')') return false;
            ++p_;
            return true;
        }
        const qsizetype start = p_;
        while (p_ < s_.size() && (s_[p_].isDigit() || s_[p_] == u'.'))
            ++p_;
        bool ok = false;
        v = s_.mid(start, p_ - start).toDouble(&ok);
        return ok;
    }
    QString s_;
    qsizetype p_ = 0;
};
} // namespace

bool UF_EvalExpression(const QString& AText, double& AValue) {
    double v = 0;
    if (!TExprParser(AText).Run(v)) return false;
    AValue = v;
    return true;
}

// A popup child of the edit, deleted on close, so each opening builds a fresh one. It starts with
// the field's value without separators, so that text is a valid sum, and selects it so typing
// replaces it.
TCalcPopup::TCalcPopup(TNumEdit* AEdit) : QFrame(AEdit, Qt::Popup), edit_(AEdit) {
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    edExpr = new QLineEdit(this);
    edExpr->setAlignment(Qt::AlignRight);
    edExpr->setPlaceholderText(QStringLiteral("예) 1,200*3+50"));
    edExpr->setText(UF_FormatNumber(AEdit->Value(), AEdit->Decimals()).remove(u','));
    edExpr->selectAll();
    l->addWidget(edExpr);
    connect(edExpr, &QLineEdit::returnPressed, this, [this] { UF_Apply(); });
}

bool TCalcPopup::UF_Apply() {
    QString text = edExpr->text();
    // A trailing = is accepted as the confirming key, so 3+4= gives 7.
    if (text.endsWith(u'=')) text.chop(1);
    double v = 0;
    if (!UF_EvalExpression(text, v)) {
        // An invalid sum turns the text red and keeps the popup open.
        edExpr->setStyleSheet(QStringLiteral("QLineEdit { color: red; }"));
        return false;
    }
    // The result goes in with up to 12 decimals and is marked modified, so UP_Commit parses it as
    // a change. The field keeps that precision while showing its own decimals: 10/3 in a 0-decimal
    // field holds 3.333333333333 and shows 3.
    edit_->setText(UF_FormatNumber(v, 12));
    edit_->setModified(true); // as if typed
    edit_->UP_Commit(false);
    edit_->setFocus();
    close();
    return true;
}

TNumEdit::TNumEdit(QWidget* AParent, int ADecimals) : QLineEdit(AParent), u_Decimals(ADecimals) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QAction* calc =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calc->setToolTip(QStringLiteral("계산기"));
    connect(calc, &QAction::triggered, this, [this] { UF_ShowCalculator(); });
    // Only user edits set u_Dirty. setText called from code does not.
    connect(this, &QLineEdit::textEdited, this, [this] { u_Dirty = true; });
    SetValue(0);
}

void TNumEdit::SetValue(double AValue) {
    u_Value = AValue;
    u_Dirty = false;
    setText(UF_FormatNumber(AValue, u_Decimals));
}

void TNumEdit::SetSelectOnEnter(bool AOn) {
    u_SelectOnEnter = AOn;
    setProperty("keepKeys", AOn);
}

TCalcPopup* TNumEdit::UF_ShowCalculator() {
    auto* p = new TCalcPopup(this);
    // The popup is at least 160 pixels wide and sits just under the field, in global coordinates.
    p->resize(std::max(width(), 160), p->sizeHint().height());
    p->move(mapToGlobal(QPoint(0, height())));
    p->show();
    p->edExpr->setFocus();
    return p;
}

void TNumEdit::UP_Commit(bool AEnter) {
    // Whether this counts as a change is fixed before parsing, so text that does not parse still
    // reports a change while the old value is put back. The text is always rebuilt from u_Value.
    const bool changed = u_Dirty || isModified();
    if (changed) {
        double v = u_Value;
        // a text that is no number gives the field its last value back
        if (UF_ParseNumber(text(), v)) u_Value = v;
    }
    u_Dirty = false;
    setModified(false);
    setText(UF_FormatNumber(u_Value, u_Decimals));
    emit Committed(changed, AEnter);
}

void TNumEdit::keyPressEvent(QKeyEvent* AEvent) {
    const int k = AEvent->key();
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    // Keypad Enter counts too, because the keypad flag is masked off. Without select-on-enter the
    // event is ignored after the commit, so it goes on to the parent widget.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter) && mods == Qt::NoModifier) {
        UP_Commit(true);
        if (u_SelectOnEnter) {
            selectAll();
            return;
        }
        AEvent->ignore();
        return;
    }
    if (u_SelectOnEnter && mods == Qt::NoModifier && (k == Qt::Key_Down || k == Qt::Key_Up)) {
        focusNextPrevChild(k == Qt::Key_Down);
        return;
    }
    if (k == Qt::Key_F4 || (mods == Qt::AltModifier && k == Qt::Key_Down)) {
        UF_ShowCalculator();
        return;
    }
    const QString t = AEvent->text();
    // A printable key without Ctrl or Alt is dropped whole if any of its characters is not a
    // digit, a minus or a dot, so a comma cannot be typed. Ctrl shortcuts such as paste pass
    // unchecked.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && !t.isEmpty() && t[0].isPrint()) {
        for (QChar c : t)
            if (!c.isDigit() && c != u'-' && c != u'.') return; // dropped
    }
    QLineEdit::keyPressEvent(AEvent);
}

void TNumEdit::focusOutEvent(QFocusEvent* AEvent) {
    QLineEdit::focusOutEvent(AEvent);
    // the calculator opening is no leaving
    if (AEvent->reason() != Qt::PopupFocusReason) UP_Commit(false);
}
