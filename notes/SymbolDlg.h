#pragma once
#include "core/PopupDlg.h"

#include <QStringList>
#include <functional>

class QComboBox;
class QTableWidget;

namespace notes {

// "특수문자 입력": a modeless picker of symbols by group; double-click or
// Enter on a cell hands its symbol to OnSymbol (the notes body).
class TdlgSymbol : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgSymbol(QWidget* AParent = nullptr);

    static constexpr int C_Cols = 13, C_Rows = 9;
    // The group names and their symbols, one string per group.
    static const QStringList& UF_Groups();
    static const QStringList& UF_Symbols();

    QComboBox* cbxGroup;
    QTableWidget* grdSymbol;
    std::function<void(const QString&)> OnSymbol;

    // Fills the grid with group AIndex.
    void UP_ShowGroup(int AIndex);
    // Hands the symbol of the current cell on, when there is one.
    void UP_ChooseCell();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
};

} // namespace notes
