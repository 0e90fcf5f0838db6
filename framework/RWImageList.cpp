/*
 * Builds fixed-size icon lists. The constructor first ensures a usable theme, then takes for each
 * name our drawn image, else the theme's icon, else a drawn letter tile. A list index is the index
 * into the name list, and the fallback tile's colour comes from that index too.
 */
#include "RWImageList.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace {

// A coloured tile with the first letter of the icon name: recognisable, and clearly ours.
QIcon DrawFallback(const QString &themeName, int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The hue steps 47 degrees per index and wraps, so neighbouring entries differ: index 1 gets
    // 47, index 8 gets 376 % 360 = 16.
    const QColor tile = QColor::fromHsv((index * 47) % 360, 140, 170);
    painter.setBrush(tile);
    painter.setPen(tile.darker(130));
    const qreal margin = size / 10.0;
    painter.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 6.0, size / 6.0);
    QFont font = painter.font();
    font.setBold(true);
    // The letter is half the icon height, but at least 6 pixels: a 10-pixel icon gets 6, not 5.
    font.setPixelSize(qMax(6, size / 2));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, themeName.left(1).toUpper());
    return QIcon(pixmap);
}

// The letter "i" in a blue disc: themes draw "help-about" as a star or a bulb.
QIcon DrawInformation(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal margin = size / 16.0;
    // Line width grows with the size and never drops below one pixel.
    painter.setPen(QPen(QColor(0x1c, 0x5f, 0xa8), qMax(1.0, size / 32.0)));
    painter.setBrush(QColor(0x35, 0x84, 0xe4));
    painter.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal stem = size / 7.0;
    const qreal centre = size / 2.0;
    painter.drawEllipse(QPointF(centre, size * 0.29), stem * 0.62, stem * 0.62);
    painter.drawRoundedRect(QRectF(centre - stem / 2, size * 0.42, stem, size * 0.36), stem / 3, stem / 3);
    return QIcon(pixmap);
}

// Images of our own, by names no theme uses.
QIcon OwnImage(const QString &name, int size)
{
    if (name == QLatin1String(InformationImage))
        return DrawInformation(size);
    // A null icon tells the constructor to go on to the theme.
    return QIcon();
}

} // namespace

TImageList::TImageList(int size, const QStringList &themeNames) : FSize(size)
{
    // This runs before the lookups so hasThemeIcon sees the theme chosen there.
    EnsureIconTheme();
    for (int i = 0; i < themeNames.size(); ++i) {
        const QString &name = themeNames[i];
        if (const QIcon own = OwnImage(name, size); !own.isNull())
            FIcons.append(own);
        else
            FIcons.append(QIcon::hasThemeIcon(name) ? QIcon::fromTheme(name) : DrawFallback(name, i, size));
    }
}

QIcon TImageList::Icon(int index) const
{
    return index >= 0 && index < FIcons.size() ? FIcons[index] : QIcon();
}

void EnsureIconTheme()
{
    const QString current = QIcon::themeName();
    // A theme the desktop set is kept; only none or the bare hicolor base is replaced, and when no
    // search path holds Adwaita nothing changes.
    if (!current.isEmpty() && current != "hicolor")
        return;
    for (const QString &dir : QIcon::themeSearchPaths()) {
        if (QDir(dir + "/Adwaita").exists()) {
            QIcon::setThemeName("Adwaita");
            return;
        }
    }
}
