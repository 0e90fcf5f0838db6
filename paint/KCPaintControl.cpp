/*
 * Drawing surface over TRWImage. A mouse press makes or reuses the current tool and starts a
 * stroke; moves extend the stroke, and the release ends it. On release the tool moves into the
 * undo history when it left something. Undo pops the latest stroke. FChangeCount counts both kept
 * and undone strokes, so the form can compare it with the count at its last save. Pictures are
 * read into an opaque white RGB32 bitmap and written through QSaveFile in the format the extension
 * chooses.
 */
#include "KCPaintControl.h"

#include "RWExceptions.h"
#include "RWMessages.h"

#include <QAction>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>

namespace {

// The writer's format for a file name, empty for an extension we do not write.
QByteArray PictureFormat(const QString &pFileName)
{
    // The suffix is compared in lower case, so "Shot.PNG" gives PNG, while "jpeg" gives nothing.
    const QString suffix = QFileInfo(pFileName).suffix().toLower();
    if (suffix == "bmp")
        return "BMP";
    if (suffix == "jpg")
        return "JPEG";
    if (suffix == "png")
        return "PNG";
    return {};
}

QImage ReadPicture(const QString &pFileName)
{
    QImageReader reader(pFileName);
    // The content decides over the extension, so a misnamed file still loads; auto-transform
    // applies the file's orientation metadata.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // Raised before SetPicture, so a failed read leaves the shown picture unchanged.
    if (image.isNull())
        throw ERWError(QString("Das Bild \"%1\" kann nicht gelesen werden: %2")
                           .arg(QFileInfo(pFileName).fileName(), reader.errorString()));
    // Drawn on white, so transparent parts of a picture do not turn black.
    QImage bitmap(image.size(), QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, image);
    return bitmap;
}

[[noreturn]] void RaiseSaveError(const QString &pFileName, const QString &pReason)
{
    throw ERWError(QString("Das Bild kann nicht unter \"%1\" gespeichert werden: %2").arg(pFileName, pReason));
}

} // namespace

TKCPaintControl::TKCPaintControl(QWidget *parent) : TRWImage(parent)
{
}

TKCPaintControl::~TKCPaintControl() = default;

bool TKCPaintControl::LoadAsBitmap(const QString &pFileName)
{
    if (!QFileInfo(pFileName).isFile())
        return false;
    SetPicture(ReadPicture(pFileName));
    SetProportional(true);
    return true;
}

bool TKCPaintControl::SaveAs(const QString &pFileName) const
{
    const QByteArray format = PictureFormat(pFileName);
    if (format.isEmpty())
        return false;
    if (Picture().isNull())
        RaiseSaveError(pFileName, "Es ist kein Bild geladen");
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(pFileName);
    if (!file.open(QIODevice::WriteOnly))
        RaiseSaveError(pFileName, file.errorString());
    QImageWriter writer(&file, format);
    if (!writer.write(Picture())) {
        // The temporary file is dropped, so an existing file keeps its old content.
        file.cancelWriting();
        RaiseSaveError(pFileName, writer.errorString());
    }
    if (!file.commit())
        RaiseSaveError(pFileName, file.errorString());
    return true;
}

void TKCPaintControl::Undo()
{
    // An undone stroke also counts as a change, so undoing after a save marks the picture as
    // unsaved again.
    if (!FHistory.empty()) {
        FHistory.back()->Undo();
        FHistory.pop_back();
        ++FChangeCount;
    }
    UpdateUndoAction();
}

void TKCPaintControl::SetColor(const QColor &value)
{
    FColor = value;
    if (FDrawTool)
        FDrawTool->SetColor(value);
}

void TKCPaintControl::SetUndoAction(QAction *value)
{
    FActUndo = value;
    UpdateUndoAction();
}

void TKCPaintControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    RunCommand([&] {
        // The tool is made lazily from FDrawClass; with no class set, a press draws nothing.
        EnsureDrawTool();
        if (FDrawTool)
            FDrawTool->SetStart(point.x(), point.y());
    });
    UpdateUndoAction();
}

void TKCPaintControl::mouseMoveEvent(QMouseEvent *event)
{
    // Only a plain left drag draws; any other button, or a held modifier, is ignored.
    if (event->buttons() != Qt::LeftButton || event->modifiers() != Qt::NoModifier || !FDrawTool)
        return;
    const QPoint point = event->position().toPoint();
    RunCommand([&] { FDrawTool->SetPosition(point.x(), point.y()); });
    UpdateUndoAction();
}

void TKCPaintControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!FDrawTool)
        return;
    const QPoint point = event->position().toPoint();
    RunCommand([&] {
        FDrawTool->SetEnd(point.x(), point.y());
        // A stroke enters the history only after its end is set, so CanUndo judges the finished
        // stroke.
        PushHistory();
    });
    UpdateUndoAction();
}

void TKCPaintControl::EnsureDrawTool()
{
    if (FDrawTool || !FDrawClass)
        return;
    FDrawTool = FDrawClass(this);
    FDrawTool->SetColor(FColor);
}

void TKCPaintControl::PushHistory()
{
    // A stroke that left nothing keeps its tool for the next stroke.
    if (FDrawTool && FDrawTool->CanUndo()) {
        // After the move FDrawTool is null, so the next press makes a fresh tool of the current
        // class and colour.
        FHistory.push_back(std::move(FDrawTool));
        ++FChangeCount;
    }
}

void TKCPaintControl::UpdateUndoAction()
{
    // The action is held by a QPointer and may already be gone.
    if (FActUndo)
        FActUndo->setEnabled(!FHistory.empty());
}
