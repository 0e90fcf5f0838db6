// A second program on the same database: stores tags into one match, round after
// round, each round loading what is stored and saving it with new tags.
//   engine_client <program folder> <database name> <match ID> <rounds> <tags per round>
// Exits with 0 when every round was stored; messages go to standard error.
#include "KCClasses.h"
#include "KCDB.h"
#include "RWProgram.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: engine_client <program folder> <database name> <match ID> <rounds> <tags>\n");
        return 2;
    }
    SetProgramDir(args[1]);
    MatchDB = TDBLo::Create<TKCDB>(nullptr, args[2]);
    const int matchID = args[3].toInt();
    bool stored = MatchDB->Connected();
    for (int round = 0; stored && round < args[4].toInt(); ++round) {
        TMatch match;
        match.SetID(matchID);
        TVideoTagList tags;
        stored = tags.Load(&match);
        for (int i = 0; stored && i < args[5].toInt(); ++i)
            tags.AddPosition(round * 100000 + i * 100, QStringLiteral("Runde %1").arg(round),
                             QStringLiteral("Spiel %1 Runde %2 Tag %3").arg(matchID).arg(round).arg(i), QVariant(),
                             QVariant());
        stored = stored && tags.Save(matchID);
    }
    FreeMatchDB();
    return stored ? 0 : 1;
}
