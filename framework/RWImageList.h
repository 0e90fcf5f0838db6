#pragma once

#include <QIcon>
#include <QStringList>

// The name of our own information image ("i" in a disc), for lists that need one.
inline constexpr const char *InformationImage = "kc-information";

// An indexed list of images of one size, like a designer's image list: index i shows
// the desktop theme's icon named at i, or a drawn fallback when the theme lacks it;
// names of our own images (InformationImage) are always drawn.
class TImageList
{
public:
    TImageList(int size, const QStringList &themeNames);

    int Size() const { return FSize; }
    int Count() const { return static_cast<int>(FIcons.size()); }
    // An empty icon for an index outside the list.
    QIcon Icon(int index) const;

private:
    int FSize;
    QList<QIcon> FIcons;
};

// Makes sure a theme with the usual action icons is in use (a bare X session has none).
void EnsureIconTheme();
