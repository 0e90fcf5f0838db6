// The companion app's tag file as the import reads it: lines, period marks, the
// entries the import dialog lists and the tags it hands to the match.

#include "FuzzSupport.h"

#include "KCFileHandler.h"
#include "KCLibClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    TKCMobileFile file;
    if (!file.LoadBytes(FuzzInput(pData, pSize)))
        return 0;
    FuzzCheck(file.Tags().Count() <= static_cast<int>(pSize), "at most one tag per input byte");
    TMatch match;
    file.GetPeriods(match.Periods);
    TVideoTagList tags(&match);
    for (int i = 0; i < file.Tags().Count(); ++i) {
        const TTagFileEntry entry = ReadTagFileEntry(*file.Tags().Items(i), match.Periods);
        TVideoTag *tag = AddTagFileEntry(tags, entry, entry.Team == 1 ? QVariant(1) : QVariant());
        FuzzCheck(tag != nullptr, "every file tag becomes a tag");
        tag->SetCategoryName(entry.Category);
        // What the import dialog and the tag tree show of it.
        PositionToStr(entry.Position >= 0 ? entry.Position : entry.Kickclock);
        MsToMinSecStr(entry.PeriodTime);
        PositionToKickclockStr(tag->GetVideoPosition(), match.Periods);
        tag->AsKickclockStr();
        tag->AsMSString();
        tag->AsString();
    }
    tags.Sort(&match);
    return 0;
}
