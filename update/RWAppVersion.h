#pragma once

#include <QString>

// A program version: main version, sub-version and build.
struct TAppVersion
{
    int MainVersion = 0;
    int SubVersion = 0;
    int Build = 0;

    static TAppVersion Create(int pMainVersion, int pSubVersion, int pBuild);
    // -1, 0 or 1, by main version, then sub-version, then build.
    static int Compare(const TAppVersion &pVersion1, const TAppVersion &pVersion2);
    // "2" for 2.0.0, "2.1" for 2.1.0, "2.0.15" for 2.0.15.
    static QString ToString(const TAppVersion &pVersion);
    // Up to three parts separated by "."; a missing part or one that is no number is 0.
    static TAppVersion Parse(const QString &pText);
};

// The version of this program, the one the update check compares and the about
// dialog shows.
TAppVersion ProgramVersion();
