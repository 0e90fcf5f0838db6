// The update server's control file as the update check reads it: the XML, the
// release chosen for the program, its version and date, and the checks every file
// entry passes before anything is downloaded. Targets are checked against an empty
// program folder in a temporary folder; nothing is written there.

#include "FuzzSupport.h"

#include "RWAppVersion.h"
#include "RWUpdateControl.h"
#include "RWUpdateFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>

namespace {

const QString &ProgramFolder()
{
    static QTemporaryDir folder;
    static const QString path = folder.path();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    QDomDocument controlFile;
    if (!controlFile.setContent(FuzzInput(pData, pSize)))
        return 0;
    const std::optional<TRWUpdateRelease> release = ChooseRelease(controlFile, QStringLiteral("kickclock"));
    if (!release)
        return 0;
    FuzzCheck(!release->Files.isEmpty(), "a chosen release has files");
    TAppVersion::Compare(release->UpdateInfo, ProgramVersion());
    TAppVersion::ToString(release->UpdateInfo);
    TRWUpdateFileList files;
    for (const TRWUpdateFileEntry &entry : release->Files) {
        const TRWUpdateFile *file = files.AddItem(entry.Source, entry.Target, entry.Sha256);
        FuzzCheck(file != nullptr, "a file of a chosen release has source and target");
        IsSha256Text(file->Sha256);
        const QString problem = CheckUpdateTarget(ProgramFolder(), file->Target);
        FuzzCheck(!problem.isEmpty()
                      || QDir::cleanPath(ProgramFolder() + '/' + file->Target).startsWith(ProgramFolder() + '/'),
                  "an accepted target lies inside the program folder");
    }
    return 0;
}
