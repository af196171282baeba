/*
 * Shows a JPEG in a popup dialog, and sizes, scrolls, turns, prints and saves it. TdlgPic decodes
 * d_Jpg into d_Pic on its first show, hands d_Pic to the TQelPicView and sizes itself to the
 * screen's work area with UF_FitPic. A turn replaces d_Pic and refits the window. TQelPicView
 * paints the picture offset by its scroll bars, whose ranges come from UF_PicBars, and left-button
 * dragging moves it through UF_DragScroll. The free functions hold the arithmetic, so the widgets
 * only feed them sizes.
 */
#include "core/PicDlg.h"

#include "core/ExportFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "lazylink/LazyLib.h"
#include "lazylink/Sonames.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

// One bar can force the other. A 500x300 picture in a 510x290 client with 16-pixel bars needs a
// vertical bar (300 > 290). That leaves 494 pixels of width, so the horizontal bar is needed as
// well.
TPicFit UF_PicBars(QSize APic, QSize AClient, int ABar) {
    bool h = APic.width() > AClient.width();
    bool v = APic.height() > AClient.height();
    if (h && !v) v = APic.height() > AClient.height() - ABar;
    if (v && !h) h = APic.width() > AClient.width() - ABar;
    return {AClient, h, v};
}

// Worked example: an 800x600 picture in at most 1000x500 starts at 800x500 with both bars. The
// horizontal bar exists only because the vertical one took 16 pixels, so the width grows to 816.
// On the second pass only the vertical bar remains.
TPicFit UF_FitPic(QSize APic, QSize AMaxClient, int ABar) {
    QSize c = APic.boundedTo(AMaxClient);
    TPicFit f = UF_PicBars(APic, c, ABar);
    const int viewW = c.width() - (f.VBar ? ABar : 0);
    const int viewH = c.height() - (f.HBar ? ABar : 0);
    if (f.HBar && viewW + ABar == APic.width() && c.width() + ABar <= AMaxClient.width())
        c.rwidth() += ABar;
    if (f.VBar && viewH + ABar == APic.height() && c.height() + ABar <= AMaxClient.height())
        c.rheight() += ABar;
    return UF_PicBars(APic, c, ABar);
}

// Dragging moves the picture with the mouse. At pos 50, a drag from x 100 to 130 gives 20. The
// result is kept within 0..AMax, and a negative AMax counts as 0.
int UF_DragScroll(int APos, int ALast, int ANew, int AMax) {
    return qBound(0, APos + ALast - ANew, qMax(0, AMax));
}

// The image is converted to RGB32 first, then turned a quarter: clockwise when ARight.
QImage UF_RotatePic(const QImage& APic, bool ARight) {
    return APic.convertToFormat(QImage::Format_RGB32)
        .transformed(QTransform().rotate(ARight ? 90 : -90));
}

// A square picture prints in landscape.
QPageLayout::Orientation UF_PrintOrientation(QSize APic) {
    return APic.width() >= APic.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The picture is scaled to the page keeping its aspect, then centred. A 400x300 picture on a
// 1000x1400 page becomes 1000x750 at top 325. An empty page or picture gives a null rectangle.
QRect UF_PrintRect(QSize APage, QSize APic) {
    if (APic.isEmpty() || APage.isEmpty()) return {};
    const QSize s = APic.scaled(APage, Qt::KeepAspectRatio);
    return QRect(QPoint((APage.width() - s.width()) / 2, (APage.height() - s.height()) / 2), s);
}

QString UF_JpgFileName(const QString& AFileName) {
    const qsizetype slash = qMax(AFileName.lastIndexOf(u'/'), AFileName.lastIndexOf(u'\\'));
    const qsizetype dot = AFileName.lastIndexOf(u'.');
    const QString ext = dot > slash ? AFileName.mid(dot) : QString();
    if (ext.toLower() == QLatin1String(".jpg")) return AFileName;
    return (dot > slash ? AFileName.left(dot) : AFileName) + QStringLiteral(".jpg");
}

namespace {
// Scroll bars 16 pixels thick, whatever the desktop style uses.
class TBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric AMetric, const QStyleOption* AOption,
                    const QWidget* AWidget) const override {
        if (AMetric == PM_ScrollBarExtent) return 16;
        return QProxyStyle::pixelMetric(AMetric, AOption, AWidget);
    }
};
} // namespace

TQelPicView::TQelPicView(QWidget* AParent) : QAbstractScrollArea(AParent) {
    setFrameShape(QFrame::NoFrame);
    // the arrows scroll the picture instead of moving the focus
    setProperty("keepKeys", true);
    // The style is parented to the view, so it lives as long as the bars that use it.
    auto* barStyle = new TBarStyle;
    barStyle->setParent(this);
    horizontalScrollBar()->setStyle(barStyle);
    verticalScrollBar()->setStyle(barStyle);
    viewport()->setCursor(Qt::OpenHandCursor);
}

int TQelPicView::BarExtent() const {
    // Read from the vertical bar's size hint, so it follows the style set on that bar.
    return verticalScrollBar()->sizeHint().width();
}

void TQelPicView::SetPicture(const QImage& APic) {
    pic_ = APic;
    updateRanges();
    viewport()->update();
}

// Worked example: an 800x600 picture in an 816x500 area gets only a vertical bar. The view is then
// 800x500, so the horizontal range is 0..0 and the vertical range is 0..100.
void TQelPicView::updateRanges() {
    // Judged on the whole area: the bars' own room must not keep them shown.
    const int bar = BarExtent();
    const TPicFit f = UF_PicBars(pic_.size(), size(), bar);
    const QSize view(width() - (f.VBar ? bar : 0), height() - (f.HBar ? bar : 0));
    horizontalScrollBar()->setRange(0, qMax(0, pic_.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, pic_.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(20);
}

bool TQelPicView::event(QEvent* AEvent) {
    // ranges first, so that the bars are laid out once, and rightly
    if (AEvent->type() == QEvent::Resize) updateRanges();
    return QAbstractScrollArea::event(AEvent);
}

void TQelPicView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    // A picture smaller than the viewport sits at the top left, with black around it.
    p.fillRect(viewport()->rect(), Qt::black);
    p.drawImage(-horizontalScrollBar()->value(), -verticalScrollBar()->value(), pic_);
}

void TQelPicView::mousePressEvent(QMouseEvent* AEvent) {
    if (AEvent->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(AEvent);
    dragging_ = true;
    // Global positions are used, so the scrolling picture under the cursor does not move the
    // reference point.
    last_ = AEvent->globalPosition().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void TQelPicView::mouseMoveEvent(QMouseEvent* AEvent) {
    if (!dragging_) return;
    const QPoint now = AEvent->globalPosition().toPoint();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Only a bar that is shown is scrolled.
    if (h->isVisible()) h->setValue(UF_DragScroll(h->value(), last_.x(), now.x(), h->maximum()));
    if (v->isVisible()) v->setValue(UF_DragScroll(v->value(), last_.y(), now.y(), v->maximum()));
    last_ = now;
}

void TQelPicView::mouseReleaseEvent(QMouseEvent* AEvent) {
    if (AEvent->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(AEvent);
    dragging_ = false;
    viewport()->setCursor(Qt::OpenHandCursor);
}

void TQelPicView::mouseDoubleClickEvent(QMouseEvent*) {
    emit DoubleClicked();
}

TdlgPic::TdlgPic(QWidget* AParent) : TdlgPopup(AParent) {
    setWindowTitle(QStringLiteral("사진보기 ( 인쇄: Ctrl + P )"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    imgPic = new TQelPicView(this);
    box->addWidget(imgPic);
    pmPic = new QMenu(this);
    itmRotateRight = pmPic->addAction(QStringLiteral("오른쪽으로 회전"));
    itmRotateLeft = pmPic->addAction(QStringLiteral("왼쪽으로 회전"));
    pmPic->addSeparator();
    itmSave = pmPic->addAction(QStringLiteral("이미지 저장"));
    connect(itmRotateRight, &QAction::triggered, this, [this] { UP_Rotate(true); });
    connect(itmRotateLeft, &QAction::triggered, this, [this] { UP_Rotate(false); });
    connect(itmSave, &QAction::triggered, this, &TdlgPic::UP_Save);
    // A double-click on the picture closes the dialog.
    connect(imgPic, &TQelPicView::DoubleClicked, this, &QWidget::close);
}

void TdlgPic::setVisible(bool AVisible) {
    // Decoding happens once, on the first show. A picture that does not decode shows the error
    // against the parent and closes without calling the base, so the dialog never appears.
    if (AVisible && !u_Loaded) {
        u_Loaded = true;
        QBuffer buf(&d_Jpg);
        buf.open(QIODevice::ReadOnly);
        QImageReader reader(&buf, "jpeg");
        d_Pic = reader.read();
        if (d_Pic.isNull()) {
            // nothing to show: say why and go, as closing the viewer would
            UP_MsgError(parentWidget(), G_AppTitle,
                        QStringLiteral("사진을 표시할 수 없습니다!\r\n"
                                       "파일이 손상되었거나 JPEG 형식이 아닙니다."));
            close();
            return;
        }
        d_Pic = d_Pic.convertToFormat(QImage::Format_RGB32);
    }
    TdlgPopup::setVisible(AVisible);
}

void TdlgPic::showEvent(QShowEvent* AEvent) {
    // first is read before the base show. Only the first show puts the picture in, moves the
    // window to the work area's top left and fits it; later shows keep the size and position.
    const bool first = imgPic->Picture().isNull();
    TdlgPopup::showEvent(AEvent);
    if (!first) return;
    imgPic->SetPicture(d_Pic);
    if (QScreen* s = screen()) move(s->availableGeometry().topLeft());
    UP_Fit();
}

void TdlgPic::UP_Fit() {
    QScreen* s = screen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    // frame is the title bar and borders, so the client may use the work area minus them.
    const QSize frame = frameGeometry().size() - size();
    const TPicFit f = UF_FitPic(d_Pic.size(), area.size() - frame, imgPic->BarExtent());
    resize(f.Client);
    // a turned picture may reach past the work area: pull the window back in
    const QRect outer = frameGeometry();
    QPoint p = pos();
    // QRect::right() is left + width - 1, hence the + 1. With a work area of 0..1919, a
    // 900-pixel-wide window at x 1200 is moved to x 1020.
    p.setX(qMax(area.left(), qMin(p.x(), area.right() + 1 - outer.width())));
    p.setY(qMax(area.top(), qMin(p.y(), area.bottom() + 1 - outer.height())));
    if (p != pos()) move(p);
}

void TdlgPic::UP_Rotate(bool ARight) {
    if (d_Pic.isNull()) return;
    // d_Pic is replaced only when the turn succeeds. The window is refitted, because width and
    // height swap.
    const QImage turned = UF_RotatePic(d_Pic, ARight);
    if (turned.isNull()) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("사진을 회전할 수 없습니다!"));
        return;
    }
    d_Pic = turned;
    imgPic->SetPicture(d_Pic);
    UP_Fit();
}

void TdlgPic::UP_Print() {
    if (d_Pic.isNull()) return;
    if (UF_MsgYesNo(this, G_AppTitle, QStringLiteral("인쇄하시겠습니까?"), false) != C_IdYes)
        return;
    // A printer already set in d_Printer is used directly, with no library load and no printer
    // lookup.
    if (d_Printer) {
        printOn(*d_Printer);
        return;
    }
    if (QString error; !UF_LazyLoad(C_SonameQt6PrintSupport, error)) { // loaded on first use
        UP_MsgError(this, G_AppTitle, error);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        UP_MsgError(this, G_AppTitle, QStringLiteral("사용할 수 있는 프린터가 없습니다!"));
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printOn(printer);
}

bool TdlgPic::printOn(QPrinter& APrinter) {
    // The orientation is set before painting begins, while the page can still change.
    APrinter.setPageOrientation(UF_PrintOrientation(d_Pic.size()));
    QPainter painter;
    if (!painter.begin(&APrinter)) {
        UP_MsgFailure(this, G_AppTitle, TFailure::Save,
                      QStringLiteral("인쇄를 시작할 수 없습니다. (%1)")
                          .arg(APrinter.printerName().isEmpty() ? APrinter.outputFileName()
                                                                : APrinter.printerName()));
        return false;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is drawn into the printer's page in device pixels, smoothed while scaling.
    painter.drawImage(UF_PrintRect(QSize(APrinter.width(), APrinter.height()), d_Pic.size()),
                      d_Pic);
    if (!painter.end()) {
        UP_MsgFailure(this, G_AppTitle, TFailure::Save,
                      QStringLiteral("인쇄를 마치지 못했습니다."));
        return false;
    }
    return true;
}

void TdlgPic::UP_Save() {
    const QString caption = QStringLiteral("이미지 저장");
    const QString name = UF_AskExportFile(
        this, caption, QString(), QStringLiteral("JPEG Image File (*.jpg);;All Files (*.*)"),
        QStringLiteral("jpg"),
        [](const QString&) {
            return QStringLiteral("같은 이름의 파일이 이미 존재합니다.\r\n"
                                  "기존 파일을 삭제하고 저장하시겠습니까?");
        },
        UF_JpgFileName);
    // Writes d_Jpg, the bytes as loaded, so a turn shown in the viewer is not in the file.
    // UF_JpgFileName is passed along with the chosen name.
    if (name.isEmpty() || !UF_WriteFileSafely(this, caption, name, d_Jpg)) return;
    UP_MsgInfo(this, caption, QStringLiteral("저장 되었습니다!"));
}

// Esc and Ctrl+P are taken here and reported as handled; any other key goes to TdlgPopup.
bool TdlgPic::FormKeyDown(QKeyEvent* AEvent) {
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && AEvent->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (mods == Qt::ControlModifier && AEvent->key() == Qt::Key_P) {
        UP_Print();
        return true;
    }
    return TdlgPopup::FormKeyDown(AEvent);
}

void TdlgPic::contextMenuEvent(QContextMenuEvent* AEvent) {
    // The menu opens at the event's global position.
    pmPic->popup(AEvent->globalPos());
}
