// The viewer hands its events the engine's own input types; each Qt button,
// key and drag payload arrives as the handlers expect it.
#include "htmlview/widget/qt_input.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace morvel::htmlview::testing {
namespace {

TEST(QtInput, ButtonsMapToTheEngineButtons)
{
    // Each row pairs a Qt button with the engine button that MouseButtonOf must return. The Why
    // text is streamed into the failure, so a failing row names itself. BackButton checks the
    // fallback for a button that has no engine counterpart.
    const struct {
        Qt::MouseButton Qt;
        TMouseButton Engine;
        const char* Why;
    } cases[] = {
        {Qt::LeftButton, mbLeft, "the primary button"},
        {Qt::RightButton, mbRight, "the context button"},
        {Qt::MiddleButton, mbMiddle, "the wheel button"},
        {Qt::BackButton, mbLeft, "buttons the engine has no name for click as the primary one"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MouseButtonOf(c.Qt), c.Engine) << c.Why;
}

TEST(QtInput, ModifiersMapToShiftBits)
{
    // The rows cover no modifiers, one flag, and two flags that must map bit for bit.
    // KeypadModifier must add no shift bit at all.
    const struct {
        Qt::KeyboardModifiers Qt;
        TShiftState Engine;
        const char* Why;
    } cases[] = {
        {Qt::NoModifier, 0, "no key held"},
        {Qt::ShiftModifier, ssShift, "shift alone"},
        {Qt::ControlModifier | Qt::AltModifier, ssCtrl | ssAlt, "two keys at once"},
        {Qt::KeypadModifier, 0, "the keypad flag is no key held"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftStateOf(c.Qt), c.Engine) << c.Why;
}

TEST(QtInput, ADragCarriesItsTextAndUrls)
{
    QMimeData data;
    // The two URLs have different schemes. DragSourceOf must give them back as strings, in the
    // order setUrls received them, beside the text.
    data.setUrls({QUrl(QStringLiteral("file:///tmp/a.html")), QUrl(QStringLiteral("http://example.org/b"))});
    data.setText(QStringLiteral("dragged"));
    const TDragSource source = DragSourceOf(data);
    EXPECT_EQ(source.Text, "dragged");
    EXPECT_EQ(source.Urls, (std::vector<std::string>{"file:///tmp/a.html", "http://example.org/b"}));
}

} // namespace
} // namespace morvel::htmlview::testing
