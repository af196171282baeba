#pragma once
#include <QList>
#include <QObject>
#include <QString>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TQuery;

// Keeps editors in step with the current row of a query: they show its
// values whenever the row moves or changes, and what the user types goes
// straight into the row's edit buffer (posted when the row is left or saved).
class TAddrBinder : public QObject {
    Q_OBJECT
public:
    explicit TAddrBinder(TQuery* AQuery, QObject* AParent = nullptr);

    // An empty text is stored as null.
    void BindText(QLineEdit* AEdit, const QString& AField);
    // A whole number, 0 when empty.
    void BindNumber(QLineEdit* AEdit, const QString& AField);
    void BindCombo(QComboBox* ACombo, const QString& AField);
    void BindDate(QDateEdit* AEdit, const QString& AField);
    // Lines kept with CR LF in the row.
    void BindMemo(QPlainTextEdit* AEdit, const QString& AField);

    // Shows the current row (empty editors, disabled, without one).
    void UP_Load();
    // Text boxes take at most the width the field declares.
    void UP_ApplySizes();
    bool UF_IsBound(const QWidget* AWidget) const;

private:
    struct TBind {
        enum TKind { Text, Number, Combo, Date, Memo } Kind;
        QWidget* Editor;
        QString Field;
    };
    void write(const QString& AField, const QVariant& AValue);
    TQuery* q_;
    QList<TBind> binds_;
    bool loading_ = false;
};
