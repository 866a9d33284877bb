/*
 * Runs one of two timers, picked by the kind of file shown. Switch stops both, then starts the one
 * that kind's auto step picks, if the item is checked and that timer's interval is nonzero. Step
 * stops the slide timer while the next file is shown and restarts it afterwards; Scroll moves the
 * text down ScrollRows rows.
 */
#include "app/window/slideshow.h"

#include "app/core/file_navigator.h"
#include "crypto/scope_exit.h"

namespace morvel {

TSlideshow::TSlideshow(THooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks))
{}

QTimer* TSlideshow::timerFor(TPaneKind kind)
{
    switch (TFileNavigator::AutoStepFor(kind)) {
    case TAutoStep::Slideshow:
        return &slide_;
    case TAutoStep::AutoScroll:
        return &scroll_;
    case TAutoStep::None:
        break;
    }
    return nullptr;
}

void TSlideshow::Switch()
{
    Stop();
    const bool on = hooks_.Checked();
    QTimer* timer = timerFor(hooks_.ShownKind());
    if (on && timer && timer->interval() > 0)
        timer->start();
    hooks_.ShowMark(on ? QStringLiteral("*") : QStringLiteral(" "));
}

void TSlideshow::Step()
{
    // A step may ask for the password: no second step starts meanwhile.
    slide_.stop();
    // Tested again after the step, because the check mark or the kind of file shown may change
    // during it.
    const TScopeExit restart([this] {
        if (hooks_.Checked() && timerFor(hooks_.ShownKind()) == &slide_ && slide_.interval() > 0)
            slide_.start();
    });
    hooks_.StepNext();
}

void TSlideshow::Scroll()
{
    for (int row = 0, rows = hooks_.ScrollRows(); row < rows; ++row)
        hooks_.ScrollLine();
}

void TSlideshow::Stop()
{
    slide_.stop();
    scroll_.stop();
}

} // namespace morvel
