#pragma once

#include "RWReg.h"

#include <QString>

// Kickclock's settings: window placement, sidebar width and video engine in the
// user's settings (section "Settings"); lead-in, run-out, video folders and the
// automatic deletion of videos in the INI file (section "Settings"). Nothing is
// cached, so a value written through one object is read at once through any other.
// The first object created is the program's one settings object (KCSettings()).
class TKCSettings : public TDBApplicationSettings
{
public:
    TKCSettings();
    ~TKCSettings() override;

    QString IniSection() const override;

    // Lead-in and run-out of a played tag, in seconds (default 5 each).
    int Vorlaufzeit() const;
    void SetVorlaufzeit(int pSeconds);
    int Nachlaufzeit() const;
    void SetNachlaufzeit(int pSeconds);

    // Whether deleting a match deletes its video file too (default off).
    bool AutoDeleteVideo() const;
    void SetAutoDeleteVideo(bool pValue);

    // The folder of the match videos; the default folder (DefaultVideoPath) when
    // nothing or a blank text is stored. Writing the default folder stores nothing, so
    // the default moves with the program.
    QString VideoPath() const;
    void SetVideoPath(const QString &pValue);
    static QString DefaultVideoPath();

    // A second folder where videos are looked for when missing in VideoPath.
    QString VideoArchivPath() const;
    void SetVideoArchivPath(const QString &pValue);

    // Width of the main window's sidebar in pixels (default 100).
    int SidebarWidth() const;
    void SetSidebarWidth(int pValue);

    // The video engine (1 = Qt Multimedia, 2 = VLC); anything else stored reads as 2.
    int Decoder() const;
    void SetDecoder(int pValue);

    // The update server from the INI file (section "Update", key "Server"): a host name
    // or a URL with its scheme. Empty, the default, means no update check at all.
    QString UpdateServer() const;

    // The program name: names the database.
    QString DatabaseName() const;
    // The program folder with a trailing delimiter: where imports start.
    QString ImportPath() const;

    // The full path of a match's video file: in VideoPath, or in VideoArchivPath when
    // it exists only there. A "\" in the stored name or folder (from Windows) is read
    // as a path delimiter. The path is answered whether the file exists or not. An
    // absolute stored name (a video outside VideoPath) is answered as it stands.
    QString BuildFileName(const QString &pFileName) const;
};

// The program's settings object; raises EProgrammingError when none exists.
TKCSettings &KCSettings();
bool HasKCSettings();
