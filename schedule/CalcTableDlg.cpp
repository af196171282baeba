/*
 * Builds a unit conversion dialog with one tab per page of UF_UnitPages, each unit having a number
 * field and a label. Committing any field calls UP_Recompute, which converts its value into every
 * field of the same page. Fields are found again by object name, page prefix plus row. u_Fields
 * keeps each page's fields in row order, so showing the dialog, changing tabs and Alt+1..Alt+4 can
 * focus a page's first field.
 */
#include "schedule/CalcTableDlg.h"

#include "core/NumEdit.h"
#include "schedule/UnitTable.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>

namespace {
constexpr int kDecimals = 10;
}

TdlgCalcTable::TdlgCalcTable(QWidget* AParent) : TdlgPopup(AParent) {
    setWindowTitle(QStringLiteral("도량형 환산"));
    setFixedSize(289, 292);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->setGeometry(8, 8, 269, 273);
    const QList<TUnitPage>& pages = UF_UnitPages();
    for (int p = 0; p < pages.size(); ++p) {
        auto* sheet = new QWidget;
        QList<TNumEdit*> fields;
        for (int r = 0; r < pages[p].Units.size(); ++r) {
            auto* ed = new TNumEdit(sheet, kDecimals);
            // The prefix-plus-row name is the one UP_Recompute looks the field up by.
            ed->setObjectName(pages[p].Prefix + QString::number(r));
            ed->setProperty("tag", r);
            ed->setGeometry(8, 8 + 24 * r, 193, 21);
            ed->SetSelectOnEnter(true);
            // Page and row are captured by value, so each field names its own source row.
            connect(ed, &TNumEdit::Committed, this, [this, p, r] { UP_Recompute(p, r); });
            auto* lb = new QLabel(pages[p].Units[r].Label, sheet);
            lb->setGeometry(204, 10 + 24 * r, 61, 16);
            lb->setAlignment(Qt::AlignCenter);
            lb->setStyleSheet(QStringLiteral("QLabel { color: #808080; background: #F5F5F5; }"));
            fields << ed;
        }
        u_Fields << fields;
        pgcMain->addTab(sheet, pages[p].Caption);
    }
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int APage) {
        // currentChanged passes -1 when no tab is current, which is skipped.
        if (APage >= 0) u_Fields[APage].first()->setFocus();
    });
}

TNumEdit* TdlgCalcTable::UF_Field(const QString& AName) const {
    return findChild<TNumEdit*>(AName);
}

void TdlgCalcTable::UP_Recompute(int APage, int ARow) {
    const TUnitPage& page = UF_UnitPages()[APage];
    TNumEdit* source = UF_Field(page.Prefix + QString::number(ARow));
    // A row without a field changes nothing.
    if (!source) return;
    const double v = source->Value();
    // The loop includes the source row, so the source also gets the value converted to its own
    // unit.
    for (int i = 0; i < page.Units.size(); ++i)
        if (TNumEdit* ed = UF_Field(page.Prefix + QString::number(i)))
            ed->SetValue(UF_ConvertUnit(page, ARow, i, v));
}

void TdlgCalcTable::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    if (u_Shown) return;
    u_Shown = true;
    pgcMain->setCurrentIndex(0);
    u_Fields[0].first()->setFocus();
}

bool TdlgCalcTable::FormKeyDown(QKeyEvent* AEvent) {
    const int k = AEvent->key();
    // Alt+1 to Alt+4 select pages 0 to 3 and focus their first fields; the key is consumed.
    if (AEvent->modifiers() == Qt::AltModifier && k >= Qt::Key_1 && k <= Qt::Key_4) {
        const int page = k - Qt::Key_1;
        pgcMain->setCurrentIndex(page);
        u_Fields[page].first()->setFocus();
        return true;
    }
    // Any other key goes to the base dialog's handling.
    return TdlgPopup::FormKeyDown(AEvent);
}
