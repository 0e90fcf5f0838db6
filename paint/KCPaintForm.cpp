/*
 * Snapshot dialog around a TKCPaintControl. A tool bar chooses the drawing tool and the colour,
 * and offers undo and save. The form sizes itself to the loaded picture within the screen.
 * FSavedChanges holds the control's change count at the last save, and reject asks before closing
 * when the count has moved since. ShowSnapshot builds the form, loads the picture and runs the
 * dialog modally. SnapshotFileName turns the match and clock texts into a name fit for a file.
 */
#include "KCPaintForm.h"

#include "KCPaintControl.h"
#include "RWDialogs.h"
#include "RWMessages.h"
#include "RWUtils.h"

#include <QAction>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order of these types is the order the save dialog lists them in.
const QString SaveFilter = "Windows-Bitmap (*.bmp);;JPEG (*.jpg);;PNG (*.png)";
const QString DefaultFilter = "PNG (*.png)";
constexpr int ScreenMargin = 20;
constexpr int MinimumWidth = 450;
constexpr int MinimumHeight = 100;
constexpr QSize ButtonSize(62, 52);
constexpr QSize DesignedSize(640, 480); // shown so when no picture could be loaded

// "jpg" for "JPEG (*.jpg)"; the first type's extension when no filter was chosen.
QString SuffixOfFilter(const QString &pFilter)
{
    // Takes the first "*.ext" of the filter: "JPEG (*.jpg)" gives "jpg", and an empty filter falls
    // back to SaveFilter, giving "bmp".
    static const QRegularExpression pattern(R"(\*\.(\w+))");
    const QRegularExpressionMatch match = pattern.match(pFilter.isEmpty() ? SaveFilter : pFilter);
    return match.captured(1);
}

} // namespace

TPaintForm::TPaintForm(QWidget *owner) : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("PaintForm");
    setWindowTitle("Snapshot");
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tool bar must exist before the minimum size is set, as that size uses the bar's size
    // hint.
    CreateToolBar();
    layout->addWidget(ToolBar1);
    // Never so narrow that the save button drops into the tool bar's overflow menu.
    setMinimumSize(qMax(MinimumWidth, ToolBar1->sizeHint().width()), MinimumHeight);
    resize(DesignedSize);

    // The control is made after the tool bar because it takes actUndo as its undo action.
    FImage = new TKCPaintControl(this);
    FImage->setObjectName("FImage");
    // Strokes use the pen until a tool is chosen.
    FImage->SetDrawClass(&NewDrawTool<TRWDrawPen>);
    FImage->SetUndoAction(actUndo);
    layout->addWidget(FImage, 1);
    // The colour button's icon starts out in the control's initial colour.
    UpdateColorButton();
}

TPaintForm::~TPaintForm() = default;

QAction *TPaintForm::CreateAction(const char *name, const QString &caption, int image)
{
    auto *action = new QAction(ActionImages.Icon(image), caption, this);
    action->setObjectName(name);
    return action;
}

void TPaintForm::CreateToolBar()
{
    actPen = CreateAction("actPen", "Stift", TPaintImages::imgPen);
    actLine = CreateAction("actLine", "Linie", TPaintImages::imgLine);
    actRect = CreateAction("actRect", "Rechteck", TPaintImages::imgRect);
    actCircle = CreateAction("actCircle", "Kreis", TPaintImages::imgCircle);
    actSelectColor = CreateAction("actSelectColor", "Farbe", TPaintImages::imgColor);
    actUndo = CreateAction("actUndo", "Rückgängig", TPaintImages::imgUndo);
    actUndo->setShortcut(QKeySequence::Undo);
    actSave = CreateAction("actSave", "Speichern", TPaintImages::imgSave);
    // Each tool passes its own action, so evSelectDrawingTool can check it and uncheck the others.
    for (QAction *tool : {actPen, actLine, actRect, actCircle}) {
        tool->setProperty("category", "Werkzeuge");
        tool->setCheckable(true);
        connect(tool, &QAction::triggered, this, [this, tool] { evSelectDrawingTool(tool); });
    }
    connect(actSelectColor, &QAction::triggered, this, &TPaintForm::evSelectColor);
    connect(actUndo, &QAction::triggered, this, &TPaintForm::evUndo);
    connect(actSave, &QAction::triggered, this, &TPaintForm::CMSave);

    ToolBar1 = new QToolBar("Werkzeuge", this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setIconSize(QSize(TPaintImages::Size, TPaintImages::Size));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addAction(actUndo);
    ToolBar1->addSeparator();
    ToolBar1->addActions({actPen, actLine, actRect, actCircle});
    ToolBar1->addSeparator();
    ToolBar1->addAction(actSelectColor);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actSave);
    // A caption wider than the designed button widens it rather than being cut short.
    for (QToolButton *button : ToolBar1->findChildren<QToolButton *>()) {
        button->setMinimumWidth(ButtonSize.width());
        button->setFixedHeight(ButtonSize.height());
    }
}

bool TPaintForm::LoadAsBitmap(const QString &pFileName)
{
    if (!FImage->LoadAsBitmap(pFileName))
        return false;
    // The layout is activated first, so FImage->y() includes the tool bar's height. Example: a
    // 1920x1080 picture on a 1920x1080 screen gets a width of min(1920 + x, 1900) and a height of
    // min(1080 + y, 1060).
    layout()->activate();
    const QSize picture = FImage->Picture().size();
    const QRect screenArea = screen()->geometry();
    resize(qMin(picture.width() + FImage->x(), screenArea.width() - ScreenMargin),
           qMin(picture.height() + FImage->y(), screenArea.height() - ScreenMargin));
    return true;
}

void TPaintForm::evSelectDrawingTool(QAction *pSender)
{
    const struct
    {
        QAction *Action;
        TRWDrawClass DrawClass;
    } tools[] = {{actPen, &NewDrawTool<TRWDrawPen>},
                 {actLine, &NewDrawTool<TRWDrawLine>},
                 {actRect, &NewDrawTool<TRWDrawRect>},
                 {actCircle, &NewDrawTool<TRWDrawCircle>}};
    for (const auto &tool : tools) {
        // Only the clicked tool stays checked, like a radio group; the control's tool kind changes
        // with it.
        tool.Action->setChecked(tool.Action == pSender);
        if (tool.Action == pSender)
            FImage->SetDrawClass(tool.DrawClass);
    }
}

void TPaintForm::evSelectColor()
{
    QColor color = FImage->Color();
    if (!AskColor(this, color))
        return;
    FImage->SetColor(color);
    UpdateColorButton();
}

void TPaintForm::UpdateColorButton()
{
    // The icon is redrawn in the chosen colour, so the button shows the current colour.
    ActionImages.SetColor(FImage->Color());
    actSelectColor->setIcon(ActionImages.Icon(TPaintImages::imgColor));
}

void TPaintForm::evUndo()
{
    FImage->Undo();
}

void TPaintForm::CMSave()
{
    RunCommand([this] {
        TFileDialogRequest request;
        request.Parent = this;
        // With a suggested name, Dir holds a full file path, so the dialog proposes that name in
        // the pictures folder.
        request.Dir = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!IsBlank(FSuggestedName))
            request.Dir += "/" + FSuggestedName + ".png";
        request.Filter = SaveFilter;
        request.SelectedFilter = DefaultFilter;
        request.ConfirmOverwrite = true;
        QString fileName = AskSaveFileName(request);
        if (IsBlank(fileName))
            return;
        // A name without an extension gets the chosen filter's: "Spiel" with "JPEG (*.jpg)"
        // becomes "Spiel.jpg".
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += "." + SuffixOfFilter(request.SelectedFilter);
        // False only for an extension the control does not write; write failures raise ERWError
        // instead.
        if (!FImage->SaveAs(fileName)) {
            ShowError(QString("Als \"%1\" kann nicht gespeichert werden. Bitte einen Namen mit der "
                              "Endung .bmp, .jpg oder .png wählen")
                          .arg(QFileInfo(fileName).fileName()));
            return;
        }
        // The count at this save is what Unsaved compares against.
        FSavedChanges = FImage->ChangeCount();
        ShowInfo("Gespeichert unter " + fileName);
    });
}

bool TPaintForm::Unsaved() const
{
    // Example: two strokes (count 2), saved (FSavedChanges 2), one undo (count 3) is unsaved.
    // Drawing one stroke and undoing it without ever saving gives count 2, history 0 and
    // FSavedChanges 0, which is not unsaved.
    return FImage->ChangeCount() != FSavedChanges && (FSavedChanges > 0 || FImage->HistoryCount() > 0);
}

void TPaintForm::reject()
{
    // Reached by Esc and by the close button, so both ask before an unsaved drawing is lost.
    if (Unsaved() && !AskYesNo("Die Zeichnung ist nicht gespeichert. Verwerfen?"))
        return;
    QDialog::reject();
}

QString SnapshotFileName(const QString &pMatch, const QString &pClock)
{
    // Slashes, backslashes, colons, wildcards, quotes, angle brackets, pipes and control
    // characters each become "-": a clock "45:10" ends up as "45-10".
    static const QRegularExpression notInFileNames(R"([/\\:*?"<>|\x00-\x1f])");
    QString name = JoinNonEmpty(pMatch.trimmed(), pClock.trimmed(), " ");
    return name.replace(notInFileNames, "-");
}

void ShowSnapshot(QWidget *pOwner, const QString &pFileName, const QString &pSuggestedName)
{
    RunCommand([&] {
        TPaintForm form(pOwner);
        form.SetSuggestedName(pSuggestedName);
        // A missing file leaves the form at its designed size with no picture.
        form.LoadAsBitmap(pFileName);
        ExecDialog(form);
    });
}
