/*
 * Builds an about dialog of fixed width from three stacked panels placed by hand. The first panel
 * holds the program's icon, title and version, the second is a hidden block of eight caption and
 * value rows, and the third holds a link label and the OK button. The link label toggles the row
 * block, and FitHeight then resizes the dialog to the panels that are visible. The row values are
 * read anew in each showEvent, so a player set with SetPlayer after construction is still named.
 * The create methods must run before the constructor adds their panels and calls SetVersion, which
 * writes into lblVersion.
 */
#include "KCDlgAbout.h"

#include "KCDB.h"
#include "KCSystemInfo.h"
#include "RWAppVersion.h"
#include "RWDesignFont.h"
#include "RWImageList.h"
#include "RWMediaplayer.h"
#include "RWProgram.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Height of each system row; with eight rows starting at y = 8 the last ends at 8 + 8 × 20 = 168,
// inside DBInfoHeight (174).
constexpr int RowHeight = 20;
// Captions of the system rows, indexed by the row number AddInfoRow receives; ValueLeft measures
// every one of them.
const char *const InfoCaptions[] = {"Computer", "Betriebssystem", "Anwendung",   "Datenbank",
                                    "Provider", "Treiber",        "Datenquelle", "Mediaplayer"};

// A label that reads like a link and runs a command when clicked.
class TLinkLabel : public QLabel
{
public:
    // Underlines the font and paints the text in the palette's link colour, with a pointing-hand
    // cursor, so the label looks clickable.
    TLinkLabel(const QString &text, QWidget *parent, std::function<void()> onClick)
        : QLabel(text, parent), FOnClick(std::move(onClick))
    {
        QFont linkFont = font();
        linkFont.setUnderline(true);
        setFont(linkFont);
        setCursor(Qt::PointingHandCursor);
        QPalette linkPalette = palette();
        linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
        setPalette(linkPalette);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Runs the command only for a left-button release inside the label, so pressing and then
        // dragging off the label drops the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            FOnClick();
    }

private:
    std::function<void()> FOnClick;
};

// A panel of fixed size with the dialog's full client width; the vertical layout stacks these
// panels, so their heights add up to the dialog's height.
QWidget *FixedPanel(QWidget *parent, const char *name, int height)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setFixedSize(TDlgInfoAbout::ClientWidth, height);
    return panel;
}

// Places a label at fixed coordinates inside its parent; a positive pixel size sets the font size
// in pixels, and zero keeps the inherited font.
QLabel *PlacedLabel(QWidget *parent, const char *name, const QRect &bounds, int pixelSize = 0)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    if (pixelSize > 0) {
        QFont labelFont = label->font();
        labelFont.setPixelSize(pixelSize);
        label->setFont(labelFont);
    }
    return label;
}

// Long values (paths) are cut at the right; the tool tip shows them whole.
void SetValue(QLabel *label, const QString &text)
{
    // Elides in the middle to the label's width, so a long path keeps both its start and its file
    // name; AddInfoRow has fixed that width before any value is set.
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
    label->setToolTip(text);
}

} // namespace

TDlgInfoAbout::TDlgInfoAbout(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName("DlgInfoAbout");
    setWindowTitle(QStringLiteral("Info über ") + ApplicationTitle());
    SetDesignFont(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateInfoPanel();
    CreateDBInfoPanel();
    CreateButtonPanel();
    layout->addWidget(pnInfo);
    layout->addWidget(pnDBInfo);
    layout->addWidget(ButtonPanel);

    lblApplicationTitle->setText(ApplicationTitle());
    // Must follow CreateInfoPanel, since SetVersion writes into lblVersion.
    SetVersion(QStringLiteral("Version %1 für Linux").arg(TAppVersion::ToString(ProgramVersion())));
    // Fixes the collapsed size, 131 + 38 = 169 pixels high, before the dialog is first shown.
    FitHeight();
}

void TDlgInfoAbout::CreateInfoPanel()
{
    pnInfo = FixedPanel(this, "pnInfo", InfoHeight);
    auto *image = PlacedLabel(pnInfo, "Image1", QRect(8, 8, 45, 40));
    // The program's own icon; a generic video picture where none is set.
    const QIcon programIcon = QApplication::windowIcon();
    // A one-image list at size 40 is built just for this fallback, and Icon(0) takes that image.
    const QIcon picture = programIcon.isNull() ? TImageList(40, {"video-x-generic"}).Icon(0) : programIcon;
    image->setPixmap(picture.pixmap(QSize(45, 40)));
    // Title and version share the space right of the image, from x = 64 to 8 pixels before the
    // right edge, 363 − 72 = 291 wide.
    lblApplicationTitle = PlacedLabel(pnInfo, "lblApplicationTitle", QRect(64, 8, ClientWidth - 72, 32), 24);
    lblVersion = PlacedLabel(pnInfo, "lblVersion", QRect(64, 44, ClientWidth - 72, 20), 13);
}

// The values start at x = 80, or further right when a caption is wider in the desktop's font.
int TDlgInfoAbout::ValueLeft() const
{
    int widest = 0;
    for (const char *caption : InfoCaptions)
        widest = qMax(widest, fontMetrics().horizontalAdvance(QString::fromUtf8(caption)));
    // At least 80; a widest caption of 90 pixels gives 8 + 90 + 8 = 106, keeping an 8-pixel margin
    // on both sides of the captions.
    return qMax(80, 8 + widest + 8);
}

QLabel *TDlgInfoAbout::AddInfoRow(int pRow, const char *pValueName)
{
    // Row 0 starts at y = 8, row 7 at 8 + 7 × 20 = 148.
    const int top = 8 + pRow * RowHeight;
    const int valueLeft = ValueLeft();
    // The caption label gets no object name and fills the space left of the value column;
    // InfoCaptions has eight entries, so pRow must be 0 to 7.
    PlacedLabel(pnDBInfo, nullptr, QRect(8, top, valueLeft - 8, RowHeight))->setText(InfoCaptions[pRow]);
    // The value runs to an 8-pixel right margin; only this label is returned, for FillSystemInfo
    // to write.
    return PlacedLabel(pnDBInfo, pValueName, QRect(valueLeft, top, ClientWidth - valueLeft - 8, RowHeight));
}

void TDlgInfoAbout::CreateDBInfoPanel()
{
    pnDBInfo = FixedPanel(this, "pnDBInfo", DBInfoHeight);
    // A sunken horizontal line across the full width separates the rows from the info panel above.
    auto *separator = new QFrame(pnDBInfo);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(0, 0, ClientWidth, 2);
    lblValComputer = AddInfoRow(0, "lblValComputer");
    lblValOS = AddInfoRow(1, "lblValOS");
    lblValAppInfo = AddInfoRow(2, "lblValAppInfo");
    lblValDatenbank = AddInfoRow(3, "lblValDatenbank");
    lblValDBProvider = AddInfoRow(4, "lblValDBProvider");
    lblValDBDriver = AddInfoRow(5, "lblValDBDriver");
    lblValDatasource = AddInfoRow(6, "lblValDatasource");
    lblValMediaPlayer = AddInfoRow(7, "lblValMediaPlayer");
    // Hidden until the link label is clicked; FitHeight counts its height only while it is
    // visible.
    pnDBInfo->hide();
}

void TDlgInfoAbout::CreateButtonPanel()
{
    ButtonPanel = FixedPanel(this, "ButtonPanel", ButtonPanelHeight);
    // The lambda captures this; the label is a child of ButtonPanel, which is a child of the
    // dialog, so it goes with the dialog.
    lblMoreInfos = new TLinkLabel(QStringLiteral("mehr..."), ButtonPanel, [this] { CMMoreInfos(); });
    lblMoreInfos->setObjectName("lblMoreInfos");
    lblMoreInfos->setGeometry(8, 10, 80, 18);
    btnOK = new QPushButton(QStringLiteral("OK"), ButtonPanel);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    // Right-aligned with an 8-pixel margin: x = 363 − 83 = 280, 75 wide, ending at 355.
    btnOK->setGeometry(ClientWidth - 83, 7, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TDlgInfoAbout::SetVersion(const QString &pVersion)
{
    FVersion = pVersion;
    lblVersion->setText(pVersion);
}

void TDlgInfoAbout::showEvent(QShowEvent *event)
{
    // The values are refreshed on every show, before the height is fitted and the base class shows
    // the dialog.
    FillSystemInfo();
    FitHeight();
    QDialog::showEvent(event);
}

void TDlgInfoAbout::CMMoreInfos()
{
    // Toggles the visibility first, then sets the link text from the new state, showing
    // "weniger..." while the rows are visible.
    pnDBInfo->setHidden(!pnDBInfo->isHidden());
    lblMoreInfos->setText(pnDBInfo->isHidden() ? QStringLiteral("mehr...") : QStringLiteral("weniger..."));
    // Grows to 131 + 174 + 38 = 343 pixels while the rows show, and back to 169 when they are
    // hidden.
    FitHeight();
}

void TDlgInfoAbout::FillSystemInfo()
{
    SetValue(lblValComputer, ComputerText());
    SetValue(lblValOS, OperatingSystemText());
    SetValue(lblValAppInfo, ProgramFileText(QCoreApplication::applicationFilePath()));
    // QPointer::data gives null once the player has been destroyed, and DatabaseInfoTexts then
    // leaves the media player line at "-".
    const TDBInfoTexts db = DatabaseInfoTexts(MatchDB.data(), FPlayer.data());
    SetValue(lblValDatenbank, db.Database);
    SetValue(lblValDBProvider, db.Provider);
    SetValue(lblValDBDriver, db.Driver);
    SetValue(lblValDatasource, db.DataSource);
    SetValue(lblValMediaPlayer, db.MediaPlayer);
}

void TDlgInfoAbout::FitHeight()
{
    const int height = InfoHeight + (pnDBInfo->isHidden() ? 0 : DBInfoHeight) + ButtonPanelHeight;
    // A fixed size also keeps the user from resizing the dialog, so its height follows only the
    // rows' visibility.
    setFixedSize(ClientWidth, height);
}
