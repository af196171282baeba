#pragma once
#include "reports/PrintReport.h"
#include "reports/QrptAddrData.h"

#include <memory>

class TdmMain;
class TQuery;

// The address prints. Each reads pims_addr through qrLst, ordered by name,
// and keeps only the contacts the address book's search (d_Type, d_Find)
// shows. The lists and the labels leave an empty third line in their
// statement for the caller's address condition.
class TqrptAddrBase : public TPrintReport {
public:
    ~TqrptAddrBase() override;
    int d_Type = fkAll;
    QString d_Find;
    TQuery* qrLst;

protected:
    TqrptAddrBase(TdmMain* ADM, const QStringList& ASQL);
    void UP_Open() override;
    std::unique_ptr<TQuery> own_;
    TQueryData data_;
};

// The detailed address book: one framed block per contact with the photo.
class TqrptAddr0 : public TqrptAddrBase {
public:
    explicit TqrptAddr0(TdmMain* ADM);

protected:
    TReport UF_Design() const override;
};

// The home or company address list (landscape).
class TqrptAddr1 : public TqrptAddrBase {
public:
    explicit TqrptAddr1(TdmMain* ADM);
    QString d_Title = QStringLiteral("주 소 록 ( 집 )");
    QString d_ZipField = QStringLiteral("zip_home");
    QString d_AddrField = QStringLiteral("addr_home");

protected:
    TReport UF_Design() const override;
};

// The phone book.
class TqrptAddr2 : public TqrptAddrBase {
public:
    explicit TqrptAddr2(TdmMain* ADM);

protected:
    TReport UF_Design() const override;
};

// Mailing labels on the sheet of the "DM" settings: the address at the top
// of each label, the name with the honorific and the postcode right-aligned
// below it.
class TqrptAddr3 {
public:
    explicit TqrptAddr3(TdmMain* ADM);
    ~TqrptAddr3();
    int d_Type = fkAll;
    QString d_Find;
    bool d_IsHome = true;
    QString d_Title = QStringLiteral("D M 용  라 벨 ( 집 )");
    TDMSettings u_DM; // read from user.ini when created
    TQuery* qrLst;

    void UP_Open();
    // The labels laid out on their pages; no pages without rows.
    TLaidReport UF_Layout() const;

private:
    std::unique_ptr<TQuery> own_;
};

// The preview of laid-out pages, or the note that there is nothing to print.
void UP_PreviewLaid(QWidget* AOwner, const TLaidReport& AReport);
