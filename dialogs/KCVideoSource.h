#pragma once

// How a chosen video file or DVD folder is stored with the match, and the file
// dialog's filter built from the player's filter.

#include <QString>

// Relative to the video folder when the file or folder lies inside it, else the
// absolute path (the folder itself is stored absolute as well).
QString StoredVideoName(const QString &pChosenPath, const QString &pVideoPath);

// "Alle Dateien" first, then the entries of an open-dialog filter written as
// "description|patterns|description|patterns" (patterns separated by ";"), in the
// file dialog's form ("Videos (*.mp4 *.avi)" joined by ";;").
QString VideoFileFilter(const QString &pVideoFilter);
// The filter entry to preselect: the first video entry, or none.
QString VideoFileSelectedFilter(const QString &pVideoFilter);
