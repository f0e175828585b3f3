/*
 * Paints a transparent 64×64 pixmap on every call: grey pin lines on each side, a rounded dark
 * blue body, and two yellow zigzags.
 */
#include "ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon ProgramIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(180, 180, 180), 3));
    for (int i = 0; i < 4; ++i) {
        int y = 14 + i * 12;
        p.drawLine(4, y, 14, y);
        p.drawLine(50, y, 60, y);
    }
    // The pins are drawn first, so the body, spanning x 12 to 52, covers their inner ends.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 60, 110));
    p.drawRoundedRect(12, 6, 40, 52, 5, 5);
    p.setPen(QPen(QColor(250, 200, 60), 3));
    p.drawPolyline(QPolygon({{18, 22}, {24, 16}, {30, 28}, {36, 16}, {42, 28}, {46, 22}}));
    p.drawPolyline(QPolygon({{18, 42}, {24, 36}, {30, 48}, {36, 36}, {42, 48}, {46, 42}}));
    return QIcon(pixmap);
}
