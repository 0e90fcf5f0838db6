#include "RWDesignFont.h"

#include <QFontDatabase>
#include <QWidget>

qreal SmallFontPointSize()
{
    const qreal general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
    const qreal smallest = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont).pointSizeF();
    // A desktop without a small font answers its plain default there, often larger than
    // the general font; one point below the general font stands in for it then.
    return smallest > 0 && smallest < general ? smallest : qMax<qreal>(1, general - 1);
}

QFont DesignFont(const QFont &pBase, qreal pPointSize)
{
    QFont font = pBase;
    font.setPointSizeF(qMax(pPointSize, SmallFontPointSize()));
    return font;
}

void SetDesignFont(QWidget *pWidget, qreal pPointSize)
{
    pWidget->setFont(DesignFont(pWidget->font(), pPointSize));
}
