#pragma once

#include <QString>

#include <memory>

class QObject;

// Progress of a long operation, as the layers below the user interface report it.
// The application installs a factory that shows a progress window; without one
// the work runs silently.
class IProgress
{
public:
    virtual ~IProgress() = default;
    virtual void SetComment(const QString &pComment) = 0;
    virtual void SetMax(int pMax) = 0;
    // From 1 to the maximum.
    virtual void SetPos(int pPos) = 0;
    virtual void StepIt() = 0;
    // True once the user cancelled an operation that allows it.
    virtual bool Canceled() const = 0;
};

class IProgressFactory
{
public:
    virtual ~IProgressFactory() = default;
    // pOwner is the window the progress belongs to (a QWidget), or nullptr.
    virtual std::unique_ptr<IProgress> Create(QObject *pOwner, bool pAllowCancel) = 0;
};

// nullptr restores the silent default. The factory is not owned.
void SetProgressFactory(IProgressFactory *pFactory);

// Shows progress until the answer is destroyed; never nullptr.
std::unique_ptr<IProgress> BeginProgress(QObject *pOwner = nullptr, bool pAllowCancel = false);

// Signals a short wait (the hourglass) while it lives.
class IBusyIndicator
{
public:
    virtual ~IBusyIndicator() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// nullptr restores the default, which shows nothing. The indicator is not owned.
void SetBusyIndicator(IBusyIndicator *pIndicator);

class TRWWaitCursor
{
public:
    explicit TRWWaitCursor(bool pShow = true);
    ~TRWWaitCursor();
    TRWWaitCursor(const TRWWaitCursor &) = delete;
    TRWWaitCursor &operator=(const TRWWaitCursor &) = delete;

private:
    IBusyIndicator *FShownBy;
};
