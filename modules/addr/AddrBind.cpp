/*
 * Binds line edits, combos, date editors and plain text editors both ways to fields of a TQuery's
 * current row. Query signals reload every bound editor through UP_Load, and editor signals write
 * one field through write. The shared flag loading_ guards both directions: during a load, editor
 * signals write nothing, and during a write, the row's change signal does not reload.
 */
#include "modules/addr/AddrBind.h"

#include "core/db/Query.h"
#include "core/lib/LarkLib.h"

#include <QComboBox>
#include <QDateEdit>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>

TAddrBinder::TAddrBinder(TQuery* AQuery, QObject* AParent) : QObject(AParent), q_(AQuery) {
    connect(q_, &TQuery::CurrentChanged, this, [this] { UP_Load(); });
    connect(q_, &TQuery::LayoutChanged, this, [this] { UP_Load(); });
    // Only changes to the current row reload the editors. Edits to other rows leave them alone.
    connect(q_, &TQuery::RowChanged, this, [this](int ARecNo) {
        if (ARecNo == q_->RecNo()) UP_Load();
    });
}

void TAddrBinder::write(const QString& AField, const QVariant& AValue) {
    // With no active query or no current row, the edited value is dropped.
    if (loading_ || !q_->Active() || q_->RecNo() < 0) return;
    loading_ = true; // the row's own change signal must not reload the editor being typed in
    // loading_ is cleared before a thrown error passes on. Otherwise the binder would ignore every
    // later load and edit.
    try {
        q_->FieldByName(AField).SetValue(AValue);
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
}

void TAddrBinder::BindText(QLineEdit* AEdit, const QString& AField) {
    binds_ << TBind{TBind::Text, AEdit, AField};
    connect(AEdit, &QLineEdit::textEdited, this, [this, AField](const QString& AText) {
        // Empty text is stored as null, not as an empty string.
        write(AField, AText.isEmpty() ? QVariant() : QVariant(AText));
    });
}

void TAddrBinder::BindNumber(QLineEdit* AEdit, const QString& AField) {
    binds_ << TBind{TBind::Number, AEdit, AField};
    // Numbers are limited to 0..9999. An emptied edit writes 0, because toInt of empty text gives
    // 0.
    AEdit->setValidator(new QIntValidator(0, 9999, AEdit));
    connect(AEdit, &QLineEdit::textEdited, this,
            [this, AField](const QString& AText) { write(AField, AText.toInt()); });
}

void TAddrBinder::BindCombo(QComboBox* ACombo, const QString& AField) {
    binds_ << TBind{TBind::Combo, ACombo, AField};
    // activated fires only on a user's choice, so setCurrentIndex in UP_Load writes nothing.
    connect(ACombo, &QComboBox::activated, this,
            [this, ACombo, AField](int) { write(AField, ACombo->currentText()); });
}

void TAddrBinder::BindDate(QDateEdit* AEdit, const QString& AField) {
    binds_ << TBind{TBind::Date, AEdit, AField};
    // dateChanged also fires on setDate, but UP_Load holds loading_, so write ignores it.
    connect(AEdit, &QDateEdit::dateChanged, this,
            [this, AField](const QDate& ADate) { write(AField, ADate); });
}

void TAddrBinder::BindMemo(QPlainTextEdit* AEdit, const QString& AField) {
    binds_ << TBind{TBind::Memo, AEdit, AField};
    connect(AEdit, &QPlainTextEdit::textChanged, this, [this, AEdit, AField] {
        const QString t = AEdit->toPlainText();
        // The text is converted by UF_StoredText before it is written, and back by UF_EditorText
        // when it is loaded.
        write(AField, t.isEmpty() ? QVariant() : QVariant(UF_StoredText(t)));
    });
}

bool TAddrBinder::UF_IsBound(const QWidget* AWidget) const {
    for (const TBind& b : binds_)
        if (b.Editor == AWidget || b.Editor->isAncestorOf(AWidget)) return true;
    return false;
}

void TAddrBinder::UP_ApplySizes() {
    if (!q_->Active()) return;
    for (const TBind& b : binds_) {
        const int f = q_->FieldIndex(b.Field);
        // Text editors get the field's size as their maximum length. A size of 0 or an unknown
        // field leaves the editor unchanged.
        if (b.Kind == TBind::Text && f >= 0 && q_->FieldDef(f).Size > 0)
            static_cast<QLineEdit*>(b.Editor)->setMaxLength(q_->FieldDef(f).Size);
    }
}

void TAddrBinder::UP_Load() {
    if (loading_) return;
    loading_ = true;
    // Without a current row, every editor is disabled and blanked.
    const bool row = q_->Active() && q_->RecNo() >= 0 && !q_->IsEmpty();
    for (const TBind& b : binds_) {
        const QVariant v = row ? q_->FieldByName(b.Field).Value() : QVariant();
        b.Editor->setEnabled(row);
        switch (b.Kind) {
        case TBind::Text: {
            auto* e = static_cast<QLineEdit*>(b.Editor);
            // The text is set only when it differs, which avoids resetting the cursor and
            // selection.
            if (e->text() != v.toString()) e->setText(v.toString());
            break;
        }
        case TBind::Number:
            static_cast<QLineEdit*>(b.Editor)->setText(row ? QString::number(v.toInt())
                                                           : QString());
            break;
        case TBind::Combo: {
            auto* c = static_cast<QComboBox*>(b.Editor);
            // Text that is not in the list gives -1, which leaves the combo with no current item.
            c->setCurrentIndex(c->findText(v.toString()));
            break;
        }
        case TBind::Date: {
            auto* d = static_cast<QDateEdit*>(b.Editor);
            const QDate date = v.toDate();
            // A null or invalid date is shown as the editor's minimum date.
            d->setDate(date.isValid() ? date : d->minimumDate());
            break;
        }
        case TBind::Memo: {
            auto* m = static_cast<QPlainTextEdit*>(b.Editor);
            const QString t = UF_EditorText(v.toString());
            if (m->toPlainText() != t) m->setPlainText(t);
            break;
        }
        }
    }
    loading_ = false;
}
