#include "main/TitleArt.h"

#include "core/lib/LarkLib.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
QPixmap labelButton(const QString& text, const QColor& color) {
    QPixmap pm(56, 23);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(2, 7, 9, 9));
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setFont(QFont(QStringLiteral("굴림"), 9, QFont::Bold));
    p.drawText(QRect(13, 0, 43, 23), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pm;
}

QPixmap glyph(TTitleArt kind) {
    QPixmap pm(23, 23);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(G_ClrMain, 2));
    switch (kind) {
    case TTitleArt::Lock:
        p.drawRoundedRect(QRectF(6, 10, 11, 9), 1, 1);
        p.drawArc(QRectF(8, 4, 7, 10), 0, 180 * 16);
        break;
    case TTitleArt::Minimize:
        p.drawLine(6, 16, 17, 16);
        break;
    case TTitleArt::Maximize:
        p.drawRect(QRectF(6, 6, 11, 11));
        break;
    case TTitleArt::Restore:
        p.drawRect(QRectF(5, 9, 9, 9));
        p.drawPolyline(QPolygonF(
            {QPointF(9, 9), QPointF(9, 5), QPointF(18, 5), QPointF(18, 14), QPointF(14, 14)}));
        break;
    default:
        p.drawLine(6, 6, 17, 17);
        p.drawLine(17, 6, 6, 17);
    }
    return pm;
}
} // namespace

QPixmap UF_TitleArt(TTitleArt AKind) {
    switch (AKind) {
    case TTitleArt::Title: {
        QPixmap pm(473, 48);
        QPainter p(&pm);
        QLinearGradient g(0, 0, 473, 0);
        g.setColorAt(0, G_ClrMain);
        g.setColorAt(1, Qt::white);
        p.fillRect(pm.rect(), g);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("굴림"), 16, QFont::Bold));
        p.drawText(QRect(14, 0, 440, 48), Qt::AlignVCenter, QStringLiteral("Larkspur Diary 8"));
        return pm;
    }
    case TTitleArt::Logo: {
        // lies under the buttons at the right: a quiet band only
        QPixmap pm(240, 48);
        QPainter p(&pm);
        QLinearGradient g(0, 0, 240, 0);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, G_ClrTitle);
        p.fillRect(pm.rect(), g);
        return pm;
    }
    case TTitleArt::Sch:
        return labelButton(QStringLiteral("일정"), QColor(0x00, 0x80, 0xC0));
    case TTitleArt::Diary:
        return labelButton(QStringLiteral("일기"), QColor(0x33, 0x66, 0xCC));
    case TTitleArt::Addr:
        return labelButton(QStringLiteral("주소"), QColor(0x99, 0x66, 0xCC));
    case TTitleArt::Acnt:
        return labelButton(QStringLiteral("가계"), QColor(0x22, 0x99, 0x44));
    case TTitleArt::Taxes:
        return labelButton(QStringLiteral("공과"), QColor(0xDD, 0x55, 0x22));
    case TTitleArt::WorkMan:
        return labelButton(QStringLiteral("작업"), QColor(0xCC, 0x99, 0x00));
    case TTitleArt::Etc:
        return labelButton(QStringLiteral("기타"), QColor(0x80, 0x80, 0x80));
    case TTitleArt::AppIcon: {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(G_ClrMain);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("굴림"), 14, QFont::Bold));
        p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("L"));
        return pm;
    }
    default:
        return glyph(AKind);
    }
}
