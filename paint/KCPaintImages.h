#pragma once

#include "RWImageList.h"

#include <QColor>
#include <QIcon>

// The 32 x 32 pictures of the paint window's actions: 0 the current colour, 1 pen,
// 2 line, 3 rectangle, 4 ellipse, 5 undo, 6 save.
class TPaintImages
{
public:
    static constexpr int Size = 32;
    enum : int { imgColor = 0, imgPen, imgLine, imgRect, imgCircle, imgUndo, imgSave };

    TPaintImages();

    QIcon Icon(int index) const;
    // Image 0 becomes a swatch of the colour in a grey frame.
    void SetColor(const QColor &pColor);

private:
    TImageList FThemeImages;
    QIcon FColorIcon;
};
