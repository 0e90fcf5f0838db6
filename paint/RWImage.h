#pragma once

#include <QImage>
#include <QWidget>

// Shows one picture from the top-left corner of its client area, either stretched over
// the whole area or scaled proportionally so that all of it fits. Drawing tools paint
// into Picture() and call update().
class TRWImage : public QWidget
{
    Q_OBJECT

public:
    explicit TRWImage(QWidget *parent = nullptr);

    QImage &Picture() { return FPicture; }
    const QImage &Picture() const { return FPicture; }
    void SetPicture(const QImage &pPicture);

    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage FPicture;
    bool FProportional = false;
};
