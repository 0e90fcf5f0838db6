#pragma once

#include <QString>

// Where the program lives and keeps its files.

// The executable's folder without trailing delimiter.
QString ProgramDir();

// The executable's file name without folder and extension ("kickclock");
// it names the database, the INI file and the settings.
QString ProgramName();

// True for a program installed into the system (or one whose folder it cannot
// write): it keeps its data in the user's folder and does not replace itself.
bool RunsInstalled();

// The folder for the database, the INI file and the default video folder: the
// program folder, or the per-user application data folder when RunsInstalled().
QString DataDir();

// The application title ("Kickclock"), shown in captions and message boxes.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

// Points ProgramDir at another folder; an empty text restores the executable's.
// Used by tests and by tools that run the program's code from elsewhere.
void SetProgramDir(const QString &dir);
