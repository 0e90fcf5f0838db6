/*
 * Checks the situations and teams lookup dialogs on a match database seeded by DialogsTest, plus
 * the way tag dialogs add typed situations to that table. Each case drives a dialog through its
 * grid model, named actions or simulated keys, then compares what the grid shows with rows read
 * back by SQL. Edits are posted one row at a time: adding another row, leaving the row or closing
 * the dialog posts the row being typed. FMessages collects the dialogs' messages, so cases assert
 * on their count, kind and text.
 */
#include "DialogsTestSupport.h"
#include "KCDB.h"
#include "KCDlgAddTags.h"
#include "KCDlgEditTag.h"
#include "KCDlgSituationen.h"
#include "KCDlgTeams.h"
#include "KCMatch.h"
#include "RWDBGrids.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The situations and teams dialogs on a real match database with three teams.
class LookupDialogsTest : public DialogsTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so FFile exists. The situations are inserted out of
        // alphabetical order so that the sorted display is really checked.
        DialogsTest::SetUp();
        FFile->Exec({"INSERT INTO Situationen (ID, Bezeichnung) VALUES (1, 'Tor'), (2, 'Ecke'), (3, 'Foul')"});
    }

    // What the grid shows in the label column, top to bottom.
    static QStringList Shown(const TDlgLookupList &dialog, const QString &field)
    {
        // The model is read row by row, so the list follows the grid's display order. A missing
        // field is reported but still yields one empty text per row, since an invalid index gives
        // an empty QVariant.
        QStringList texts;
        const TRWDBGrid *grid = dialog.Grid();
        const int column = grid->GetColumnByFieldName(field);
        EXPECT_GE(column, 0) << field.toStdString();
        for (int row = 0; row < grid->Model()->rowCount(); ++row)
            texts << grid->Model()->index(row, column).data().toString();
        return texts;
    }

    // Types a text into the cell of the current row, as the in-place editor does.
    static bool Type(const TDlgLookupList &dialog, int row, const QString &field, const QString &text)
    {
        const TRWDBGrid *grid = dialog.Grid();
        const QModelIndex cell = grid->Model()->index(row, grid->GetColumnByFieldName(field));
        // Making the cell current first ties the grid's current row to the edited one. The text
        // then goes straight through setData without an editor, and the returned flag tells
        // whether the model took it.
        grid->DBGrid()->setCurrentIndex(cell);
        return grid->Model()->setData(cell, text, Qt::EditRole);
    }

    static void Trigger(const TDlgLookupList &dialog, const char *action)
    {
        QAction *found = dialog.findChild<QAction *>(action);
        // A missing action fails the case; the ASSERT returns from this helper only.
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }

    QStringList Stored(const QString &sql) { return FFile->Rows(sql); }
};

} // namespace

TEST_F(LookupDialogsTest, CaptionsButtonsAndSortedRows)
{
    // The factories return the common base, so one set of checks covers both dialogs, and rows
    // lists the labels in the sorted order the grid must show.
    const struct
    {
        std::function<std::unique_ptr<TDlgLookupList>()> create;
        QString caption, field;
        QStringList rows;
    } cases[] = {
        {[] { return std::make_unique<TDlgSituationen>(); }, "Situationen", "Bezeichnung", {"Ecke", "Foul", "Tor"}},
        {[] { return std::make_unique<TDlgTeams>(); }, "Teams", "Name", {"Bayern", "Hertha", "Union"}},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<TDlgLookupList> dialog = c.create();
        EXPECT_EQ(dialog->windowTitle(), c.caption);
        EXPECT_EQ(Shown(*dialog, c.field), c.rows) << c.caption.toStdString();
        // The grid's bar and context menu print and export; adding and deleting are buttons.
        EXPECT_TRUE(dialog->Grid()->ToolbarVisible());
        // Only visible grid actions count, and they must be exactly print and export in this
        // order.
        QStringList offered;
        for (QAction *action : dialog->Grid()->DBGrid()->actions())
            if (action->isVisible())
                offered << action->text();
        EXPECT_EQ(offered, QStringList({"Drucken", "Export"}));
        EXPECT_EQ(dialog->Grid()->DBGrid()->contextMenuPolicy(), Qt::ActionsContextMenu);
        EXPECT_EQ(dialog->Grid()->PrintSettings().TitleLines(), QStringList{c.caption});
        for (const auto &[name, caption] :
             {std::pair{"btnAdd", "Hinzufügen"}, std::pair{"btnDelete", "Löschen"}, std::pair{"btnOK", "Schliessen"}}) {
            auto *button = dialog->findChild<QPushButton *>(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->text(), QString(caption));
            EXPECT_TRUE(button->isEnabled()) << name;
        }
    }
}

TEST_F(LookupDialogsTest, AddRenameDeleteAreStoredRowByRow)
{
    {
        // The block scope destroys the dialog before the stored rows are checked.
        TDlgSituationen dialog;
        Trigger(dialog, "actAddText");
        ASSERT_TRUE(Type(dialog, dialog.Grid()->Row(), "Bezeichnung", "Abseits"));
        Trigger(dialog, "actAddText"); // posts the first new row
        EXPECT_EQ(Stored("SELECT Bezeichnung FROM Situationen WHERE Bezeichnung = 'Abseits'"), QStringList{"Abseits"});
        ASSERT_TRUE(Type(dialog, dialog.Grid()->Row(), "Bezeichnung", "Freistoss"));
        Trigger(dialog, "actClose"); // posts the row still being typed
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Stored("SELECT Bezeichnung FROM Situationen ORDER BY Bezeichnung"),
              QStringList({"Abseits", "Ecke", "Foul", "Freistoss", "Tor"}));

    {
        TDlgSituationen dialog;
        ASSERT_TRUE(Type(dialog, 2, "Bezeichnung", "Foulspiel")); // "Foul" in place
        dialog.Grid()->SetRow(0);                                 // leaving the row posts it
        dialog.Grid()->SetRow(Shown(dialog, "Bezeichnung").indexOf("Tor"));
        Trigger(dialog, "actDeleteText"); // no question asked
        Trigger(dialog, "actClose");
    }
    EXPECT_EQ(Stored("SELECT Bezeichnung FROM Situationen ORDER BY Bezeichnung"),
              QStringList({"Abseits", "Ecke", "Foulspiel", "Freistoss"}));
    // The text streamed after EXPECT_TRUE is evaluated only when the check fails, which is exactly
    // when Requests has a first element.
    EXPECT_TRUE(FMessages.Requests.isEmpty()) << FMessages.Requests[0].Text.toStdString();
}

TEST_F(LookupDialogsTest, EmptyNewRowIsRefusedAndNoSecondRowIsAppended)
{
    TDlgTeams dialog;
    // An untouched new row is dropped silently when another is added, so the count stays. A row
    // typed in and then emptied is refused with one error and no second row.
    Trigger(dialog, "actAddText");
    const int rows = dialog.Grid()->Model()->rowCount();
    Trigger(dialog, "actAddText"); // an untouched new row is dropped for the next one
    EXPECT_EQ(dialog.Grid()->Model()->rowCount(), rows);
    EXPECT_TRUE(FMessages.Requests.isEmpty());

    ASSERT_TRUE(Type(dialog, dialog.Grid()->Row(), "Name", "Wer"));
    Type(dialog, dialog.Grid()->Row(), "Name", "");
    Trigger(dialog, "actAddText");
    EXPECT_EQ(dialog.Grid()->Model()->rowCount(), rows);
    ASSERT_EQ(FMessages.Requests.size(), 1);
    EXPECT_EQ(FMessages.Requests[0].Kind, TMessageKind::Error);

    // Closing cannot store the empty row either: the dialog stays open.
    dialog.CMClose();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The second refusal adds a second message, so each attempt to post the empty row reports
    // once.
    EXPECT_EQ(FMessages.Requests.size(), 2);
    // Deleting the new row gives it up; then the dialog closes.
    Trigger(dialog, "actDeleteText");
    dialog.CMClose();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The refused and then deleted row never reached the table, which keeps its three seeded
    // teams.
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Teams"), QStringList{"3"});
}

TEST_F(LookupDialogsTest, TitleBarCloseStoresTheRowBeingTyped)
{
    {
        // After typing, close() on the shown dialog posts the row and accepts, just as the close
        // action does.
        TDlgTeams dialog;
        Trigger(dialog, "actAddText");
        ASSERT_TRUE(Type(dialog, dialog.Grid()->Row(), "Name", "Werder"));
        dialog.show();
        dialog.close();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Stored("SELECT Name FROM Teams ORDER BY Name"), QStringList({"Bayern", "Hertha", "Union", "Werder"}));
}

TEST_F(LookupDialogsTest, TeamInUseIsNotDeletedAndTheUserReadsWhy)
{
    AddMatch("Derby", QDate(2026, 3, 1)); // Hertha against Union
    FFile->Exec({"INSERT INTO Tags (ID, IDMatch, Position, IDTeam) VALUES (1, 1, 5000, 3)"});
    // Werder, ID 4, is used by no match and no tag, so it is the only team the cases expect to be
    // deleted.
    FFile->Exec({"INSERT INTO Teams (ID, Name) VALUES (4, 'Werder')"});
    const QString inMatch = "Das Team wird noch in einem Spiel verwendet und kann nicht gelöscht werden.";
    const QString inTags = "Das Team wird noch in Markierungen verwendet und kann nicht gelöscht werden.";
    const struct
    {
        QString Team, Told; // nothing told: deleted
    } cases[] = {{"Bayern", inTags}, {"Hertha", inMatch}, {"Union", inMatch}, {"Werder", ""}};
    TDlgTeams dialog;
    for (const auto &c : cases) {
        // Messages are cleared per case so each refused deletion must raise exactly one. The row
        // is found by name each time because a deletion shifts the rows after it.
        FMessages.Requests.clear();
        dialog.Grid()->SetRow(Shown(dialog, "Name").indexOf(c.Team));
        Trigger(dialog, "actDeleteText");
        const bool used = !c.Told.isEmpty();
        EXPECT_EQ(Shown(dialog, "Name").contains(c.Team), used) << c.Team.toStdString();
        if (used) {
            ASSERT_EQ(FMessages.Requests.size(), 1) << c.Team.toStdString();
            EXPECT_EQ(FMessages.Requests[0].Text, c.Told);
        } else {
            EXPECT_TRUE(FMessages.Requests.isEmpty());
        }
    }
    // Only Werder is gone; every refused deletion left its team stored.
    EXPECT_EQ(Stored("SELECT Name FROM Teams ORDER BY Name"), QStringList({"Bayern", "Hertha", "Union"}));
}

TEST_F(LookupDialogsTest, WithoutDatabaseTheListIsEmptyAndCannotChange)
{
    // With the database freed, the grid is empty and add and delete are disabled, yet closing
    // still accepts without a message.
    FreeMatchDB();
    TDlgSituationen dialog;
    EXPECT_EQ(dialog.Grid()->Model()->rowCount(), 0);
    EXPECT_FALSE(dialog.findChild<QAction *>("actAddText")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QAction *>("actDeleteText")->isEnabled());
    dialog.CMClose();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(FMessages.Requests.isEmpty());
}

TEST_F(LookupDialogsTest, KeysAddFindAndKeepTheStoredRows)
{
    // An empty table makes Insert produce exactly one row and leaves delete disabled until then.
    FFile->Exec({"DELETE FROM Situationen"});
    TDlgSituationen dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTableView *list = dialog.Grid()->DBGrid();
    auto *remove = dialog.findChild<QAction *>("actDeleteText");
    EXPECT_FALSE(remove->isEnabled()) << "nothing to delete yet";

    // Keys go where the focus is, as the editor opens on the first of them.
    const auto typeInto = [](const QString &pText) {
        for (const QChar c : pText)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        // Return commits the cell and posts the row, which the stored check after each call
        // confirms.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the cell hands its text over once the key is done
    };

    // Insert adds a row; what is typed goes into it; Enter stores it.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Insert);
    ASSERT_EQ(list->model()->rowCount(), 1);
    typeInto("Ecke");
    EXPECT_EQ(Stored("SELECT Bezeichnung FROM Situationen"), QStringList{"Ecke"});
    EXPECT_TRUE(remove->isEnabled()) << "the first row can be deleted";

    QTest::keyClick(list, Qt::Key_Insert);
    typeInto("Abseits");
    EXPECT_EQ(Stored("SELECT Bezeichnung FROM Situationen ORDER BY Bezeichnung"), QStringList({"Abseits", "Ecke"}));

    // Typing on a stored row finds a label instead of overwriting the row.
    list->setFocus();
    const int column = dialog.Grid()->GetColumnByFieldName("Bezeichnung");
    // Row 0 is made current in the label column, so the typed E searches that column and lands on
    // Ecke instead of opening an editor.
    list->setCurrentIndex(list->model()->index(0, column));
    QTest::keyClicks(list, "E");
    EXPECT_EQ(list->currentIndex().data().toString(), "Ecke");
    EXPECT_EQ(QApplication::focusWidget(), list) << "no editor opened";
    dialog.CMClose();
    // Closing after the search leaves both stored rows unchanged.
    EXPECT_EQ(Stored("SELECT Bezeichnung FROM Situationen ORDER BY Bezeichnung"), QStringList({"Abseits", "Ecke"}));
    EXPECT_TRUE(FMessages.Requests.isEmpty());
}

TEST_F(LookupDialogsTest, SituationsTypedIntoTagsJoinTheList)
{
    const struct
    {
        const char *Typed;
        bool Added;
    } cases[] = {{"Abseits", true}, {"ecke", false}, {"  ", false}, {" Konter ", true}, {"Abseits", false}};
    // Starts from the three situations seeded in SetUp and grows by one for each case marked
    // Added.
    int rows = 3;
    for (const auto &c : cases) {
        // Each case uses a fresh dialog, and only triggering actOK stores the situation.
        TDlgEditTag dialog;
        dialog.SetSituation(c.Typed);
        dialog.findChild<QAction *>("actOK")->trigger();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        rows += c.Added ? 1 : 0;
        EXPECT_EQ(Stored("SELECT COUNT(*) FROM Situationen"), QStringList{QString::number(rows)}) << c.Typed;
    }
    EXPECT_EQ(Stored("SELECT Bezeichnung FROM Situationen ORDER BY Bezeichnung"),
              QStringList({"Abseits", "Ecke", "Foul", "Konter", "Tor"}));
    // A new dialog reads the grown table, so its combo offers all five labels sorted.
    TDlgEditTag next;
    auto *offered = next.findChild<QComboBox *>("edText");
    QStringList items;
    for (int i = 0; i < offered->count(); ++i)
        items << offered->itemText(i);
    EXPECT_EQ(items, QStringList({"Abseits", "Ecke", "Foul", "Konter", "Tor"})) << "offered the next time";

    // Typed rows of the add-tags dialog join the list on OK.
    TDlgAddKickclocks tags;
    TMatchHandler handler;
    handler.Match().SetIDHomeTeam(1);
    handler.Match().SetHomeTeam("Bayern");
    // The handler's home team is set before SetMatch so the dialog's team combo has an entry at
    // index 0 to select.
    tags.SetMatch(&handler);
    tags.findChild<QLineEdit *>("edKickclock")->setText("012:00");
    tags.findChild<QComboBox *>("edText")->setEditText("Flanke");
    tags.findChild<QComboBox *>("edTeam")->setCurrentIndex(0);
    // CMAdd puts one tag into the dialog's own list but leaves the table alone. The typed
    // situation is stored only when actOK fires.
    tags.CMAdd();
    ASSERT_EQ(tags.Tags().Count(), 1);
    EXPECT_TRUE(Stored("SELECT Bezeichnung FROM Situationen WHERE Bezeichnung = 'Flanke'").isEmpty())
        << "not before OK";
    tags.findChild<QAction *>("actOK")->trigger();
    EXPECT_EQ(Stored("SELECT Bezeichnung FROM Situationen WHERE Bezeichnung = 'Flanke'"), QStringList{"Flanke"});
    EXPECT_TRUE(FMessages.Requests.isEmpty());
}
