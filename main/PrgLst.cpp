#include "main/PrgLst.h"

#include "core/AboutDlg.h"
#include "core/MainDM.h"
#include "main/EnvDlg.h"
#include "main/MainFrm.h"
#include "modules/acnt/AcntFrm.h"
#include "modules/addr/AddrFrm.h"
#include "modules/diary/DiaryFrm.h"
#include "modules/taxes/TaxesFrm.h"
#include "modules/workman/WorkManFrm.h"
#include "schedule/CalcDateDlg.h"
#include "schedule/CalcTableDlg.h"

#include <QHash>
#include <QWidget>

namespace {
// The program's own windows, known from the start.
QHash<QString, TFormFactory> builtIn() {
    QHash<QString, TFormFactory> r;
    r.insert(QStringLiteral("frmDiary"), [](QWidget* AOwner) -> QWidget* {
        auto* f = new TfrmDiary(dmMain, AOwner);
        // Enter and the arrows stay with the cards while they have the focus
        if (auto* m = qobject_cast<TfrmMain*>(AOwner))
            f->OnMainTag = [m](int ATag) { m->Tag = ATag; };
        return f;
    });
    r.insert(QStringLiteral("dlgCalcDate"),
             [](QWidget* AOwner) -> QWidget* { return new TdlgCalcDate(AOwner); });
    r.insert(QStringLiteral("dlgCalcTable"),
             [](QWidget* AOwner) -> QWidget* { return new TdlgCalcTable(AOwner); });
    r.insert(QStringLiteral("dlgEnv"),
             [](QWidget* AOwner) -> QWidget* { return new TdlgEnv(AOwner); });
    r.insert(QStringLiteral("dlgAbout"),
             [](QWidget* AOwner) -> QWidget* { return new TdlgAbout(AOwner); });
    r.insert(QStringLiteral("frmAddr"), [](QWidget* AOwner) -> QWidget* {
        auto* f = new TfrmAddr(dmMain, AOwner);
        // Enter and the arrows stay with the list and the remark while they have the focus
        if (auto* m = qobject_cast<TfrmMain*>(AOwner))
            f->OnMainTag = [m](int ATag) { m->Tag = ATag; };
        return f;
    });
    r.insert(QStringLiteral("frmAcnt"), [](QWidget* AOwner) -> QWidget* {
        auto* f = new TfrmAcnt(dmMain, AOwner);
        // Enter and the arrows stay with the grid, the memo and the account list
        if (auto* m = qobject_cast<TfrmMain*>(AOwner))
            f->OnMainTag = [m](int ATag) { m->Tag = ATag; };
        return f;
    });
    r.insert(QStringLiteral("frmTaxes"), [](QWidget* AOwner) -> QWidget* {
        auto* f = new TfrmTaxes(dmMain, AOwner);
        // Enter and the arrows stay with the grid and the remark
        if (auto* m = qobject_cast<TfrmMain*>(AOwner))
            f->OnMainTag = [m](int ATag) { m->Tag = ATag; };
        return f;
    });
    r.insert(QStringLiteral("frmWorkMan"), [](QWidget* AOwner) -> QWidget* {
        auto* f = new TfrmWorkMan(dmMain, AOwner);
        // Enter and the arrows stay with the grid and the memo
        if (auto* m = qobject_cast<TfrmMain*>(AOwner))
            f->OnMainTag = [m](int ATag) { m->Tag = ATag; };
        return f;
    });
    return r;
}

QHash<QString, TFormFactory>& registry() {
    static QHash<QString, TFormFactory> r = builtIn();
    return r;
}
} // namespace

void UP_RegisterForm(const QString& AName, TFormFactory AFactory) {
    registry().insert(AName, std::move(AFactory));
}

bool UF_FormRegistered(const QString& AName) {
    return registry().contains(AName);
}

QWidget* UF_CreateForm(const QString& AName, QWidget* AOwner) {
    auto it = registry().constFind(AName);
    if (it == registry().cend()) return nullptr;
    QWidget* form = (*it)(AOwner);
    // found again by this name, as the main window's pages are
    if (form) form->setObjectName(AName);
    return form;
}
