#pragma once
#include "core/PopupDlg.h"

#include <QFrame>
#include <QList>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class TdmMain;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class TQuery;

// "0105" reads as "1월 5일"; no key, no name.
QString UF_MDayName(const QVariant& AMd);
// The month filter of the anniversary list: month index 2 gives "03%".
QString UF_MDayMonthParam(int AMonthIndex);

// One day of the anniversary list.
class TMDayCard : public QFrame {
public:
    explicit TMDayCard(QWidget* AParent);
    QLabel* lbMd;      // month and day
    QCheckBox* ckxOff; // "공휴일"
    QLabel* lbCont;    // "평달"
    QPlainTextEdit* memCont;
    QLabel* lbLeap; // "윤달"
    QPlainTextEdit* memLeap;
};

// Edits the solar ("+") or lunar ("-") anniversaries one month at a time.
// Edits are held until saved; closing and changing the month save silently.
class TdlgSchMDay : public TdlgPopup {
    Q_OBJECT
public:
    // ADM: the data module it works on (the program's one when null).
    explicit TdlgSchMDay(QWidget* AParent = nullptr, TdmMain* ADM = nullptr);
    ~TdlgSchMDay() override;

    QString d_Gbn = QStringLiteral("+");

    QComboBox* cbxMonth;
    QPushButton *btnPreMonth, *btnNextMonth, *btnSave, *btnClose;
    QScrollArea* cxgMaster;
    QLabel* lbEmpty;
    TQuery* qrMaster;
    QList<TMDayCard*> u_Cards; // one per row of qrMaster, in order

    // Loads the month chosen in cbxMonth; false when the pending edits of the
    // shown month could not be saved (it then stays).
    bool UM_View();
    // False on a database error (shown; the edits stay pending).
    bool UP_SaveData(bool AShowMsg);
    void btnMonthClick(int ADelta);
    void btnSaveClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;
    bool UF_SaveOnLeave() override;
    void FormClose() override;
    bool eventFilter(QObject* AObj, QEvent* AEvent) override;

private:
    TdmMain* dm_;
    void buildCards();
    void edit(int ARow, const QString& AField, const QVariant& AValue);
    void layoutCards();
    void focusGrid();
    void updateTag();
    QGridLayout* u_Layout;
    QMetaObject::Connection u_FocusConn;
    int u_Month = 0; // the month shown
    int u_MemoLines = 4;
    bool u_Shown = false;
    bool u_Muted = false;
};
