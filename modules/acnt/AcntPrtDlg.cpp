/*
 * Collects the print conditions in a fixed-size dialog whose widgets are placed by coordinates.
 * The combos are filled on the first show from the code lists, with d_Grp preselected. OK copies
 * the choices into the r_ fields and sets r_OK, which the caller reads after the modal run.
 */
#include "modules/acnt/AcntPrtDlg.h"

#include "core/BaseCodes.h"
#include "core/GetDateDlg.h"
#include "core/MainDM.h"
#include "core/lib/Clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TdlgAcntPrt::TdlgAcntPrt(TdmMain* ADM, QWidget* AParent) : TdlgPopup(AParent), dm_(ADM) {
    setWindowTitle(QStringLiteral("금전출납부 인쇄"));
    setFixedSize(330, 176);
    auto label = [this](const QString& AText, int ATop) {
        auto* l = new QLabel(AText, this);
        l->setGeometry(12, ATop, 44, 21);
    };
    label(QStringLiteral("종 류"), 12);
    cbxGrp = new QComboBox(this);
    cbxGrp->setGeometry(60, 12, 200, 21);
    label(QStringLiteral("기 간"), 40);
    dteFrom = UF_NewDateEdit(this, 60, 40);
    auto* tilde = new QLabel(QStringLiteral("~"), this);
    tilde->setGeometry(154, 40, 10, 21);
    dteTo = UF_NewDateEdit(this, 166, 40);
    label(QStringLiteral("분 류"), 68);
    cbxGbn = new QComboBox(this);
    cbxGbn->setGeometry(60, 68, 200, 21);
    label(QStringLiteral("내 용"), 96);
    edCont = new QLineEdit(this);
    edCont->setGeometry(60, 96, 258, 21);
    edCont->setMaxLength(250);
    btnOK = new QPushButton(QStringLiteral("확인(&O)"), this);
    btnOK->setGeometry(168, 136, 75, 27);
    btnCancel = new QPushButton(QStringLiteral("취소(&X)"), this);
    btnCancel->setGeometry(245, 136, 75, 27);
    const QDate today = UF_Today();
    dteFrom->setDate(today);
    dteTo->setDate(today);
    connect(btnOK, &QPushButton::clicked, this, &TdlgAcntPrt::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgAcntPrt::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    if (u_Filled) return;
    u_Filled = true;
    // d_Grp must be set before the dialog is first shown, because it is read here only once.
    UP_SetCBX(*dm_, cbxGrp, u_GrpLst, 11, false, 2, QStringLiteral("%"));
    UP_SetCBX(*dm_, cbxGbn, u_GbnLst, 12, true, 1, QStringLiteral("%"));
    // If d_Grp is not listed, the combo keeps the index UP_SetCBX gave it.
    const int at = int(u_GrpLst.indexOf(QString::number(d_Grp)));
    if (at >= 0) cbxGrp->setCurrentIndex(at);
}

void TdlgAcntPrt::btnOKClick() {
    const int g = cbxGrp->currentIndex();
    if (g < 0 || g >= u_GrpLst.size()) return; // no account to print
    r_Grp = u_GrpLst[g].toInt();
    r_GrpName = cbxGrp->currentText();
    const int c = cbxGbn->currentIndex();
    // Index 0, or one out of range, means every category and is sent as -1. For example, index 2
    // sends u_GbnLst[2] as a number.
    r_Gbn = c > 0 && c < u_GbnLst.size() ? u_GbnLst[c].toInt() : -1;
    r_SDate = dteFrom->date();
    r_EDate = dteTo->date();
    r_Cont = edCont->text();
    r_OK = true;
    accept();
}
