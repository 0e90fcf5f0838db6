/*
 * Keeps the installed progress factory and busy indicator as unowned global pointers and falls
 * back to doing nothing when none is set. BeginProgress therefore never answers null, and
 * TRWWaitCursor pairs Begin in its constructor with End in its destructor on the indicator it
 * captured at construction.
 */
#include "RWProgress.h"

namespace {

class TSilentProgress : public IProgress
{
public:
    void SetComment(const QString &) override {}
    void SetMax(int) override {}
    void SetPos(int) override {}
    void StepIt() override {}
    bool Canceled() const override { return false; }
};

IProgressFactory *GProgressFactory = nullptr;
IBusyIndicator *GBusyIndicator = nullptr;

} // namespace

void SetProgressFactory(IProgressFactory *pFactory)
{
    GProgressFactory = pFactory;
}

std::unique_ptr<IProgress> BeginProgress(QObject *pOwner, bool pAllowCancel)
{
    // A factory that answers null also falls back to the silent progress.
    if (GProgressFactory)
        if (auto progress = GProgressFactory->Create(pOwner, pAllowCancel))
            return progress;
    return std::make_unique<TSilentProgress>();
}

void SetBusyIndicator(IBusyIndicator *pIndicator)
{
    GBusyIndicator = pIndicator;
}

TRWWaitCursor::TRWWaitCursor(bool pShow) : FShownBy(pShow ? GBusyIndicator : nullptr)
{
    if (FShownBy)
        FShownBy->Begin();
}

TRWWaitCursor::~TRWWaitCursor()
{
    if (FShownBy)
        FShownBy->End();
}
