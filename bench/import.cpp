// Importing a 10,000-line tag file as the user does: through the add-tags dialog's
// import (the file dialog answered) into an open match's tree, as the main window
// takes the dialog's tags over on OK. Against parsing the same file plus a bare build
// of as many tree items under the same teams and categories: target within 3x.
#include "BenchProgram.h"
#include "BenchSupport.h"
#include "KCDB.h"
#include "KCDlgAddTags.h"
#include "KCFileHandler.h"
#include "KCLibClasses.h"
#include "KCMatch.h"
#include "KCMatchTagViewLink.h"
#include "KCTreeNodes.h"
#include "KCTreeView.h"
#include "KCVideoTagView.h"
#include "MatchDialogAnswers.h"
#include "RWDialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int LineCount = 10000;
constexpr int Runs = 5;

const char *const Captions[] = {
    "Angriff\\Konter\\Flanke",
    "Angriff\\Konter\\Torschuss",
    "Angriff\\Aufbau\\Pass in die Tiefe",
    "Angriff\\Aufbau\\Spielverlagerung",
    "Standards\\Ecke",
    "Standards\\Freistoß",
    "Standards\\Einwurf",
    "Abwehr\\Pressing",
    "Abwehr\\Zweikampf",
    "Abwehr\\Pressing\\Ballgewinn",
    "Torschuss",
    "Foul",
};

// A recording of two halves: a period line, then tags every 0.6 s of play, most
// with their period time, every tenth in the short three-field form; teams 0 to 3.
QString WriteTagFile(const QTemporaryDir &pFolder)
{
    QByteArray text = "\xEF\xBB\xBF#60000;2790000;3660000;6420000;-1;-1;-1;-1;-1;-1\r\n";
    for (int i = 0; i < LineCount; ++i) {
        const int period = i < LineCount / 2 ? 1 : 2;
        const int periodSeconds = (i % (LineCount / 2)) * 6 / 10;
        const int time = (period == 1 ? 0 : 45 * 60) + periodSeconds;
        const QString caption = QString::fromUtf8(Captions[i % std::size(Captions)]);
        const QString comment = i % 3 == 0 ? QStringLiteral("|schnell über links") : QString();
        const int team = i % 4;
        const QString line = i % 10 == 0 ? QStringLiteral("%1;%2;%3").arg(time).arg(team).arg(caption)
                                         : QStringLiteral("%1;%2;%3;%4;%5%6")
                                               .arg(time)
                                               .arg(periodSeconds)
                                               .arg(period)
                                               .arg(team)
                                               .arg(caption, comment);
        text += line.toUtf8() + "\r\n";
    }
    QFile file(pFolder.filePath("aufnahme.tl"));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return file.fileName();
}

// Answers the file dialog with the tag file; nothing else is asked.
class TBenchPresenter : public IDialogPresenter
{
public:
    explicit TBenchPresenter(const QString &pFileName) : FFileName(pFileName) {}
    QString OpenFileName(TFileDialogRequest &) override { return FFileName; }
    QString SaveFileName(TFileDialogRequest &) override { return QString(); }
    QString FolderName(QWidget *, const QString &, const QString &) override { return QString(); }
    bool ChooseColor(QWidget *, QColor &) override { return false; }
    int ExecDialog(QDialog &) override { return 0; }

private:
    QString FFileName;
};

class TImportBench
{
public:
    TImportBench()
    {
        FHandler.SetTreeView(&FLink);
        FView.resize(300, 600);
        FView.show();
    }
    // Closing stores the match through the tree: before the tree is gone.
    ~TImportBench()
    {
        FDialog.reset();
        FHandler.Tags().Clear();
        FHandler.CloseMatch();
    }

    bool CreateMatch() { return FHandler.NewMatch(); }

    // The open match without tags and without the categories of an earlier import.
    void ResetMatch()
    {
        FHandler.Tags().Clear();
        ClearPeriods(FHandler.Match().Periods);
        FView.SetMatch(nullptr, QVariant());
        FView.SetMatch(&FHandler.Match(), FHandler.Match().ID());
        FView.Reload(&FHandler.Tags(), true);
        FDialog = std::make_unique<TDlgAddKickclocks>();
        FDialog->SetMatch(&FHandler);
        FDialog->show();
    }

    // The dialog's import, then what the main window does on OK.
    void Import()
    {
        FDialog->CMImport();
        const TVideoTagList &tags = FDialog->Tags();
        for (int i = 0; i < tags.Count(); ++i)
            FHandler.Tags().AddObject(tags.Items(i));
        if (FDialog->HasPeriods())
            FDialog->GetPeriods(FHandler.Match().Periods);
        FView.Reload(&FHandler.Tags(), false);
        FDialog.reset();
    }

    int TagNodeCount() const
    {
        int count = 0;
        for (QTreeWidgetItemIterator it(FView.TreeView()); *it; ++it)
            count += (*it)->type() == nkVideoTag;
        return count;
    }

private:
    TMatchDialogAnswers FDialogs;
    TMatchHandler FHandler{&FDialogs};
    TVideoTagView FView;
    TMatchTagViewLink FLink{FView};
    std::unique_ptr<TDlgAddKickclocks> FDialog;
};

// The file parsed as the import reads it, and its tags built bare as tree items under
// their team and category path (categories found by a hash), then sorted.
int ParseAndBuildBare(const QString &pFileName)
{
    const TKickclockTaglistFile file;
    TKCMobileTagListLo fileTags;
    TPeriodArray periods;
    if (!file.LoadFile(pFileName, &fileTags, periods))
        return -1;
    QTreeWidget tree;
    QTreeWidgetItem *teams[] = {new QTreeWidgetItem(&tree, {"Heim"}), new QTreeWidgetItem(&tree, {"Gast"})};
    QHash<QString, QTreeWidgetItem *> categories;
    for (int i = 0; i < fileTags.Count(); ++i) {
        const TKCMobileTag &tag = *fileTags.Items(i);
        const bool hasTeam = tag.Team() == 1 || tag.Team() == 2;
        QTreeWidgetItem *parent = hasTeam ? teams[tag.Team() - 1] : tree.invisibleRootItem();
        const QStringList words = tag.Caption().split(u'\\');
        QString path = QString::number(tag.Team());
        if (hasTeam) {
            for (qsizetype w = 0; w < std::max<qsizetype>(words.size() - 1, 1); ++w) {
                path += u'\\' + words[w];
                QTreeWidgetItem *&category = categories[path];
                if (!category)
                    category = new QTreeWidgetItem(parent, {words[w]});
                parent = category;
            }
        }
        new QTreeWidgetItem(parent, {MsToMinSecStr(tag.Time()) + " - " + words.constLast() + ' ' + tag.Comment()});
    }
    tree.expandAll();
    tree.sortItems(0, Qt::AscendingOrder);
    return fileTags.Count();
}

bool RunBench(const QString &pFileName)
{
    TImportBench bench;
    if (!bench.CreateMatch()) {
        std::printf("the match could not be created\n");
        return false;
    }
    TBenchPresenter presenter(pFileName);
    SetDialogPresenter(&presenter);
    int nodes = 0;
    const double importMs = BestTime(
        Runs, [&] { bench.ResetMatch(); },
        [&] {
            bench.Import();
            nodes = bench.TagNodeCount();
        });
    SetDialogPresenter(nullptr);
    int bareCount = 0;
    const double bareMs = BestTime(
        Runs, [] {}, [&] { bareCount = ParseAndBuildBare(pFileName); });

    std::printf("%d tag lines, %d tag nodes in the tree\n", LineCount, nodes);
    std::printf("import: parse and bare tree %8.2f ms  dialog and tag view %8.2f ms\n", bareMs, importMs);
    PrintTarget("importing a 10,000-line tag file into an open match against parsing and a bare tree build",
                importMs / bareMs, 3.0);
    return nodes == LineCount && bareCount == LineCount;
}

} // namespace

int main(int argc, char **argv)
{
    return RunWithMatchDatabase(argc, argv, [](const QTemporaryDir &pProgramDir) {
        const QString fileName = WriteTagFile(pProgramDir);
        return !fileName.isEmpty() && RunBench(fileName);
    });
}
