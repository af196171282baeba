#pragma once
#include "core/PopupDlg.h"

#include <QList>

class QTabWidget;
class TNumEdit;

// Converts a quantity between metric, imperial and traditional Korean units:
// one page per quantity, one field per unit; leaving a field or pressing
// Enter in it recomputes every field of its page.
class TdlgCalcTable : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgCalcTable(QWidget* AParent = nullptr);

    QTabWidget* pgcMain;
    QList<QList<TNumEdit*>> u_Fields; // [page][row]

    // The field named APrefix + ARow ("edL3"), or null.
    TNumEdit* UF_Field(const QString& AName) const;
    // Recomputes page APage from row ARow.
    void UP_Recompute(int APage, int ARow);

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;

private:
    bool u_Shown = false;
};
