/*
 * Builds the export rows once, at construction, from the handler's tags sorted by video position;
 * later changes to the tags do not reach the table. Captions and widths come from a fixed column
 * array, and every cell is exported as a string, an empty one as null.
 */
#include "KCTagExport.h"

#include "KCMatch.h"
#include "KCMatchClock.h"

#include <algorithm>
#include <array>

namespace {

struct TColumn
{
    const char *Caption;
    int Width; // pixels, as a grid would show them
};

constexpr std::array<TColumn, 7> Columns{{{"Spielabschnitt", 90},
                                          {"Spielminute", 70},
                                          {"Position", 70},
                                          {"Team", 120},
                                          {"Kategorie", 160},
                                          {"Situation", 160},
                                          {"Kommentar", 200}}};

QString TeamName(const TVideoTag &pTag, const TMatch &pMatch)
{
    // The tag's team key is compared with the home key first, then the guest key; a tag of neither
    // team gets an empty cell.
    if (SameKey(pTag.IDTeam(), pMatch.IDHomeTeam()))
        return pMatch.HomeTeam();
    if (SameKey(pTag.IDTeam(), pMatch.IDGuestTeam()))
        return pMatch.GuestTeam();
    return QString();
}

// An empty cell rather than a dash for a time the tag does not have.
QVariant TimeText(const QString &pText, int pTime)
{
    return pTime >= 0 ? QVariant(pText) : QVariant();
}

} // namespace

TTagExportTable::TTagExportTable(TMatchHandler &pMatch) : FTitle(pMatch.CurrentMatchTitle())
{
    const TMatch &match = pMatch.Match();
    const TVideoTagList &tags = pMatch.Tags();
    std::vector<const TVideoTag *> ordered;
    for (int i = 0; i < tags.Count(); ++i)
        ordered.push_back(tags.Items(i));
    // stable_sort keeps the list order of tags with the same video position.
    std::stable_sort(ordered.begin(), ordered.end(), [&match](const TVideoTag *a, const TVideoTag *b) {
        return a->GetVideoPosition(&match) < b->GetVideoPosition(&match);
    });
    for (const TVideoTag *tag : ordered) {
        const TMatchClock clock = TagMatchClock(*tag, match);
        const int position = tag->GetVideoPosition(&match);
        // Without a tree view the category path stays empty.
        const IMatchTagView *tree = pMatch.TreeView();
        FRows.push_back({PeriodName(clock.Period, false), TimeText(MsToMinSecStr(clock.Time), clock.Time),
                         TimeText(PositionToStr(position), position), TeamName(*tag, match),
                         tree ? tree->TagTreePath(*tag) : QString(), tag->Situation(), tag->Comment()});
    }
}

int TTagExportTable::ColumnCount() const
{
    return int(Columns.size());
}

TGridExportColumn TTagExportTable::Column(int pColumn) const
{
    TGridExportColumn column;
    column.Caption = QString::fromUtf8(Columns[size_t(pColumn)].Caption);
    column.Width = Columns[size_t(pColumn)].Width;
    // Times are exported as formatted text, so every column is a string field.
    column.FieldType = TDAFieldType::ftString;
    return column;
}

QVariant TTagExportTable::Value(int pRow, int pColumn) const
{
    const QVariant &value = FRows[size_t(pRow)][pColumn];
    // An empty string becomes a null value, so missing and blank text look the same to the
    // exporter.
    return value.isNull() || value.toString().isEmpty() ? QVariant() : value;
}
