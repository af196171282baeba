#pragma once
#include "core/PopupDlg.h"
#include "core/lib/ScopedConnection.h"

#include <QAbstractTableModel>
#include <QStringList>

class QCheckBox;
class QPushButton;
class QTableView;
class TAddrCombo;
class TdmMain;

// The rows read from an address file, one text per column, editable.
class TAddrImportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TAddrImportModel(QObject* AParent = nullptr);
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;

    void SetRows(const QList<QStringList>& ARows);
    void AppendRow();
    const QList<QStringList>& Rows() const { return rows_; }

private:
    QList<QStringList> rows_;
};

// Reads an exported address book into an editable grid and stores its rows,
// with a rule for names that are already stored.
class TdlgAddrImport : public TdlgPopup {
    Q_OBJECT
public:
    TdlgAddrImport(TdmMain* ADM, QWidget* AParent = nullptr);

    QPushButton *btnFile, *btnStore, *btnClose;
    TAddrCombo* cbxDup;
    QCheckBox* ckxTitle;
    QTableView* cxgImport;
    TAddrImportModel* tblImport;
    QString u_Name; // the name of the row being stored

    void btnFileClick();
    void btnStoreClick();
    // Reads AFile into the grid; false when it could not be read (shown).
    bool UF_LoadFile(const QString& AFile);

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    bool FormKeyDown(QKeyEvent* AEvent) override;

private:
    TdmMain* dm_;
    // the focus watch on the application, ended before the window is torn down
    TScopedConnection u_FocusConn;
};
