#include "RWImageList.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace {

// A coloured tile with the first letter of the icon name: recognisable, and clearly ours.
QIcon DrawFallback(const QString &themeName, int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tile = QColor::fromHsv((index * 47) % 360, 140, 170);
    painter.setBrush(tile);
    painter.setPen(tile.darker(130));
    const qreal margin = size / 10.0;
    painter.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 6.0, size / 6.0);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(qMax(6, size / 2));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, themeName.left(1).toUpper());
    return QIcon(pixmap);
}

} // namespace

TImageList::TImageList(int size, const QStringList &themeNames) : FSize(size)
{
    EnsureIconTheme();
    for (int i = 0; i < themeNames.size(); ++i) {
        const QString &name = themeNames[i];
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
    if (!current.isEmpty() && current != "hicolor")
        return;
    for (const QString &dir : QIcon::themeSearchPaths()) {
        if (QDir(dir + "/Adwaita").exists()) {
            QIcon::setThemeName("Adwaita");
            return;
        }
    }
}
