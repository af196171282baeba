#pragma once
#include <QFrame>
#include <QLineEdit>

// A number as the number fields show it: thousands separators, at most
// ADecimals decimals, no trailing zeros ("1,234.5").
QString UF_FormatNumber(double AValue, int ADecimals);
// Reads a typed number; separators are ignored. False when it is none.
bool UF_ParseNumber(const QString& AText, double& AValue);
// The calculator's arithmetic: + - * / with the usual precedence, brackets
// and signs. False for anything else, or a division by zero.
bool UF_EvalExpression(const QString& AText, double& AValue);

class TNumEdit;

// The calculator drop-down of a number field: a sum typed and confirmed with
// Enter or "=" goes into the field.
class TCalcPopup : public QFrame {
    Q_OBJECT
public:
    explicit TCalcPopup(TNumEdit* AEdit);
    QLineEdit* edExpr;
    // Evaluates the sum into the field and closes; false (stays open) when it is no sum.
    bool UF_Apply();

private:
    TNumEdit* edit_;
};

// A right-aligned number field with thousands separators and a calculator
// drop-down. Only digits, "-" and "." can be typed. Committed is emitted when
// the user leaves the field or presses Enter in it, telling whether the
// value was changed since the last commit.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* AParent = nullptr, int ADecimals = 0);

    double Value() const { return u_Value; }
    void SetValue(double AValue);
    int Decimals() const { return u_Decimals; }
    // Enter keeps the focus and selects the text (instead of moving on),
    // Down and Up move to the next and previous control.
    void SetSelectOnEnter(bool AOn);
    // Opens the calculator below the field.
    TCalcPopup* UF_ShowCalculator();
    // The value typed so far taken over (as leaving the field does).
    void UP_Commit(bool AEnter);

signals:
    void Committed(bool AChanged, bool AEnter);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    double u_Value = 0;
    int u_Decimals;
    bool u_Dirty = false;
    bool u_SelectOnEnter = false;
};
