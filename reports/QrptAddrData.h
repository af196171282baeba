#pragma once
#include <QRectF>
#include <QString>
#include <functional>

class TQuery;

// What the address book and its prints share: the search rules, the photo
// store's file names and the mailing-label sheet.

// The search kinds, in the order of the window's drop-down.
enum TAddrFindKind { fkAll = 0, fkName, fkComp, fkTel, fkAddr, fkGbn };

// Latin a-z folded to A-Z; every other character (Korean included) unchanged.
QString UF_FoldLatin(const QString& AText);

// Whether a contact passes the search: AField gives a column's text (null as
// empty). An empty AText accepts every contact whatever the kind.
bool UF_AddrAccepts(int AKind, const QString& AText,
                    const std::function<QString(const QString& AField)>& AField);

// The record filter of a query over pims_addr for that search.
std::function<bool(const TQuery&, int)> UF_AddrFilter(int AKind, const QString& AText);

// The conditions the address lists and labels put into their query.
inline const QString C_AddrHomeWhere =
    QStringLiteral("WHERE addr_home IS NOT NULL AND addr_home <> ''");
inline const QString C_AddrCompWhere =
    QStringLiteral("WHERE addr_comp IS NOT NULL AND addr_comp <> ''");

// The photo folder and a contact's photo file.
QString UF_AddrPhotoDir();
QString UF_AddrPhotoPath(qint64 ASeq);

// The label sheet, user.ini section "DM"; lengths in millimetres.
struct TDMSettings {
    double Width = 210, Height = 297;
    int Columns = 2;
    double LabelHeight = 23.8;
    double LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10;
    QString FontName = QStringLiteral("굴림체");
    int FontSize = 10;
    QString Title = QStringLiteral("님");

    static TDMSettings UF_Read(const QString& AIniFile);
    bool UF_Write(const QString& AIniFile) const; // false when the file could not be written
};

// Where the labels of a sheet go: as many columns as set, as many rows as
// whole labels fit between the top and bottom margins, filled row by row.
class TLabelSheet {
public:
    explicit TLabelSheet(const TDMSettings& ASettings);
    int Columns() const { return cols_; }
    int Rows() const { return rows_; }
    int PerPage() const { return cols_ * rows_; }
    double LabelWidth() const { return width_; }
    double LabelHeight() const { return height_; }
    int PageOf(int AIndex) const { return AIndex / PerPage(); }
    // The label's box on its page, in millimetres from the paper's top left.
    QRectF LabelRect(int AIndex) const;

private:
    TDMSettings s_;
    int cols_ = 1, rows_ = 1;
    double width_ = 0, height_ = 0;
};

// The printed name: the name, a blank and the honorific (just the name
// without one).
QString UF_LabelName(const QString& AName, const QString& ATitle);
