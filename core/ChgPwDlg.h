#pragma once
#include "core/PopupDlg.h"

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

// Sets, changes or removes the program's password. Reads and writes through
// ReadPasswd/WritePasswd, bound to Larkspur8's data module unless the caller
// binds its own (the notes program does).
class TdlgChgPw : public TdlgPopup {
    Q_OBJECT
public:
    explicit TdlgChgPw(QWidget* AParent = nullptr);

    std::function<std::optional<QString>(QWidget*)> ReadPasswd; // unscrambled
    std::function<bool(QWidget*, const QString&)> WritePasswd;  // stored form

    QString u_Passwd;
    QLineEdit *edOld, *edNew, *edConf;
    QPushButton *btnOK, *btnClose;

    void btnOKClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;

private:
    void refuse(QLineEdit* AEdit, const QString& AText);
    bool u_Read = false;
};
